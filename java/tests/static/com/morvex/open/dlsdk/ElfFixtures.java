// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * Copies of an ELF shared library altered the way a user's installation can differ from ours: no run
 * path (as a Windows DLL finds nothing beside itself), a word size other than the JVM's, a C library
 * version this system does not have. Plain byte edits, so that no tool beyond the JDK is needed.
 */
final class ElfFixtures {
    private ElfFixtures() {}

    private static final int PT_DYNAMIC = 2;
    private static final long DT_NULL = 0;
    private static final long DT_RPATH = 15;
    private static final long DT_RUNPATH = 29;

    /** Copies {@code from} to {@code to} with its DT_RUNPATH and DT_RPATH entries taken out. */
    static void copyWithoutRunPath(Path from, Path to) throws IOException {
        ByteBuffer elf = ByteBuffer.wrap(Files.readAllBytes(from));
        boolean wide = elf.get(4) == 2;
        elf.order(elf.get(5) == 2 ? ByteOrder.BIG_ENDIAN : ByteOrder.LITTLE_ENDIAN);
        long phoff = wide ? elf.getLong(0x20) : Integer.toUnsignedLong(elf.getInt(0x1c));
        int phentsize = Short.toUnsignedInt(elf.getShort(wide ? 0x36 : 0x2a));
        int phnum = Short.toUnsignedInt(elf.getShort(wide ? 0x38 : 0x2c));
        int removed = 0;
        for (int i = 0; i < phnum; i++) {
            int ph = (int) phoff + i * phentsize;
            if (elf.getInt(ph) != PT_DYNAMIC) continue;
            int offset = (int) (wide ? elf.getLong(ph + 8) : Integer.toUnsignedLong(elf.getInt(ph + 4)));
            int size = (int) (wide ? elf.getLong(ph + 32) : Integer.toUnsignedLong(elf.getInt(ph + 16)));
            int entry = wide ? 16 : 8;
            int kept = offset;
            for (int at = offset; at + entry <= offset + size; at += entry) {
                long tag = wide ? elf.getLong(at) : elf.getInt(at);
                if (tag == DT_RUNPATH || tag == DT_RPATH) {
                    removed++;
                    continue;
                }
                if (kept != at) {
                    for (int b = 0; b < entry; b++) elf.put(kept + b, elf.get(at + b));
                }
                kept += entry;
                if (tag == DT_NULL) break;
            }
            for (int b = kept; b < offset + size; b++) elf.put(b, (byte) 0);
        }
        if (removed == 0) throw new IOException(from + " has no run path to take out");
        Files.write(to, elf.array());
    }

    /** Copies {@code from} to {@code to} marked as of the other word size (32-bit for 64-bit and back). */
    static void copyWithOtherWordSize(Path from, Path to) throws IOException {
        byte[] elf = Files.readAllBytes(from);
        elf[4] = (byte) (elf[4] == 2 ? 1 : 2);
        Files.write(to, elf);
    }

    /**
     * Copies {@code from} to {@code to} requiring C library versions no system has: each {@code GLIBC_2.}
     * version it needs becomes {@code GLIBC_9.}.
     */
    static void copyNeedingNewerC(Path from, Path to) throws IOException {
        byte[] elf = Files.readAllBytes(from);
        byte[] old = "GLIBC_2.".getBytes(StandardCharsets.US_ASCII);
        int replaced = 0;
        for (int i = 0; i + old.length <= elf.length; i++) {
            int j = 0;
            while (j < old.length && elf[i + j] == old[j]) j++;
            if (j == old.length) {
                elf[i + old.length - 2] = '9';
                replaced++;
            }
        }
        if (replaced == 0) throw new IOException(from + " names no GLIBC_2 version");
        Files.write(to, elf);
    }
}
