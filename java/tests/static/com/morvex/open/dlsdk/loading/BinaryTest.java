// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * What the loader reads of a library's header before it loads one (Binary): the word size and the
 * architecture of ELF, PE and Mach-O files as linkers write them, and nothing for files of none of these
 * formats or cut short. The files are headers written byte by byte, then padded.
 */
class BinaryTest {
    static ByteBuffer file(int size) {
        return ByteBuffer.allocate(size).order(ByteOrder.LITTLE_ENDIAN);
    }

    static byte[] elf(int elfClass, int data, int machine) {
        ByteBuffer b = file(64);
        b.put(new byte[] {0x7f, 'E', 'L', 'F', (byte) elfClass, (byte) data, 1});
        if (data == 2) b.order(ByteOrder.BIG_ENDIAN);
        b.putShort(0x10, (short) 3).putShort(0x12, (short) machine);
        return b.array();
    }

    /** A PE file: the DOS header pointing at 0x80, the signature, the COFF header, the optional header's magic. */
    static byte[] pe(int machine, int magic, int peAt, boolean signed) {
        ByteBuffer b = file(1024);
        b.put(0, (byte) 'M').put(1, (byte) 'Z').putInt(0x3c, peAt);
        if (peAt + 26 > b.capacity()) return b.array();
        if (signed) b.put(peAt, (byte) 'P').put(peAt + 1, (byte) 'E');
        b.putShort(peAt + 4, (short) machine).putShort(peAt + 24, (short) magic);
        return b.array();
    }

    static byte[] machO(int magic, int cpu) {
        return file(32).putInt(0, magic).putInt(4, cpu).array();
    }

    static Stream<Arguments> headers() {
        return Stream.of(
            // bytes, then format, bits and arch expected (null: no header read)
            Arguments.of("ELF, 32-bit i386", elf(1, 1, 3), "ELF", 32, "x86"),
            Arguments.of("ELF, 64-bit x86-64", elf(2, 1, 62), "ELF", 64, "x86_64"),
            Arguments.of("ELF, 64-bit aarch64", elf(2, 1, 183), "ELF", 64, "arm64"),
            Arguments.of("ELF, 64-bit x86-64 marked 32-bit", elf(1, 1, 62), "ELF", 32, "x86_64"),
            Arguments.of("ELF, big-endian s390x", elf(2, 2, 22), "ELF", 64, null),
            Arguments.of("ELF of no class", elf(0, 1, 62), null, 0, null),
            Arguments.of("PE32, i386", pe(0x14c, 0x10b, 0x80, true), "PE", 32, "x86"),
            Arguments.of("PE32+, x86-64", pe(0x8664, 0x20b, 0x80, true), "PE", 64, "x86_64"),
            Arguments.of("PE32+, arm64", pe(0xaa64, 0x20b, 0x80, true), "PE", 64, "arm64"),
            Arguments.of("PE32+, x86-64, header far in", pe(0x8664, 0x20b, 0x3d0, true), "PE", 64, "x86_64"),
            Arguments.of("MZ without a PE signature (a DOS program)", pe(0x14c, 0x10b, 0x80, false), null, 0, null),
            Arguments.of("MZ pointing past the file", pe(0x14c, 0x10b, 0x7fff0000, true), null, 0, null),
            Arguments.of("Mach-O, 64-bit arm64", machO(0xfeedfacf, 0x0100000c), "Mach-O", 64, "arm64"),
            Arguments.of("Mach-O, 64-bit x86-64", machO(0xfeedfacf, 0x01000007), "Mach-O", 64, "x86_64"),
            Arguments.of("a text file", "not a library at all, only words".getBytes(), null, 0, null),
            Arguments.of("an ELF header cut short", Arrays.copyOf(elf(2, 1, 62), 12), null, 0, null),
            Arguments.of("an empty file", new byte[0], null, 0, null));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("headers")
    void readsFormatWordSizeAndArchitecture(String name, byte[] bytes, String format, int bits, String arch,
                                            @TempDir Path dir) throws IOException {
        File file = Files.write(dir.resolve("lib"), bytes).toFile();
        Binary header = Binary.of(file);
        if (format == null) {
            assertNull(header, name);
            return;
        }
        assertEquals(format, header.format, name);
        assertEquals(bits, header.bits, name);
        assertEquals(arch, header.arch, name);
        // Said as the messages of a failed load say it.
        assertEquals("a " + bits + "-bit " + (arch != null ? arch + " library" : "library for machine 0x"
                         + Integer.toHexString(header.machine)) + " (" + format + ")",
                     header.describe(), name);
    }

    @Test
    void aMissingFileHasNoHeader(@TempDir Path dir) {
        assertNull(Binary.of(dir.resolve("missing").toFile()));
    }
}
