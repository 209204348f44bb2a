// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;

/**
 * What a library file's header says it is built for, read before the file is loaded: ELF (class and
 * machine), PE (machine and optional header) or Mach-O (magic and CPU type). The architecture is named
 * as cmake/platforms.txt names it (x86, x86_64, arm64), or null where the header names another one.
 */
final class Binary {
    /** "ELF", "PE" or "Mach-O". */
    final String format;
    /** 32 or 64. */
    final int bits;
    /** The architecture as the platform table names it, or null for one it does not know. */
    final String arch;
    /** The header's own number for the machine, for a message. */
    final int machine;

    private Binary(String format, int bits, String arch, int machine) {
        this.format = format;
        this.bits = bits;
        this.arch = arch;
        this.machine = machine;
    }

    /** The bytes read of a file: enough for the headers of the three formats as linkers write them. */
    private static final int HEAD = 4096;

    /** The header of FILE, or null where it cannot be read or is none of the three formats. */
    static Binary of(File file) {
        try (InputStream in = new FileInputStream(file)) {
            return of(in);
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    /** The header of a resource (a library in a natives jar), or null. */
    static Binary of(URL url) {
        try (InputStream in = Contents.open(url)) {
            return of(in);
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    private static Binary of(InputStream in) throws IOException {
        byte[] h = new byte[HEAD];
        int n = 0;
        for (int r; n < h.length && (r = in.read(h, n, h.length - n)) > 0;) n += r;
        if (n >= 20 && h[0] == 0x7f && h[1] == 'E' && h[2] == 'L' && h[3] == 'F') return elf(h);
        if (n >= 64 && h[0] == 'M' && h[1] == 'Z') return pe(h, n, (int) u32(h, 0x3c, false));
        if (n >= 8) return machO(h);
        return null;
    }

    private static Binary elf(byte[] h) {
        int bits = h[4] == 1 ? 32 : h[4] == 2 ? 64 : 0;
        int machine = (int) u16(h, 0x12, h[5] == 2);
        if (bits == 0) return null;
        String arch = machine == 3 ? "x86" : machine == 62 ? "x86_64" : machine == 183 ? "arm64" : null;
        return new Binary("ELF", bits, arch, machine);
    }

    /** PE: the signature at AT, the COFF header's machine after it, then the optional header's magic. */
    private static Binary pe(byte[] h, int n, int at) {
        if (at < 64 || at + 26 > n || h[at] != 'P' || h[at + 1] != 'E' || h[at + 2] != 0 || h[at + 3] != 0) return null;
        int machine = (int) u16(h, at + 4, false);
        int magic = (int) u16(h, at + 24, false);
        int bits = magic == 0x10b ? 32 : magic == 0x20b ? 64 : 0;
        if (bits == 0) return null;
        String arch = machine == 0x14c ? "x86" : machine == 0x8664 ? "x86_64" : machine == 0xaa64 ? "arm64" : null;
        return new Binary("PE", bits, arch, machine);
    }

    private static Binary machO(byte[] h) {
        long magic = u32(h, 0, false);
        int bits = magic == 0xfeedfacfL ? 64 : magic == 0xfeedfaceL ? 32 : 0;
        if (bits == 0) return null;
        int cpu = (int) u32(h, 4, false);
        String arch = cpu == 0x0100000c ? "arm64" : cpu == 0x01000007 ? "x86_64" : cpu == 7 ? "x86" : null;
        return new Binary("Mach-O", bits, arch, cpu);
    }

    /** "a 32-bit x86 library (PE)", "a 64-bit library for machine 0x2b (ELF)". */
    String describe() {
        String what = arch != null ? arch : "library for machine 0x" + Integer.toHexString(machine);
        return "a " + bits + "-bit " + (arch != null ? what + " library" : what) + " (" + format + ")";
    }

    private static long u16(byte[] b, int at, boolean big) {
        int lo = b[big ? at + 1 : at] & 0xff;
        int hi = b[big ? at : at + 1] & 0xff;
        return (hi << 8) | lo;
    }

    private static long u32(byte[] b, int at, boolean big) {
        long value = 0;
        for (int i = 0; i < 4; i++) value |= (long) (b[at + (big ? 3 - i : i)] & 0xff) << (8 * i);
        return value;
    }
}
