/* Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE). */

/* A tiny Windows console program for tests/vm/any-folder.sh: prints the file IN of its current
 * folder, writes OUT there and exits with STATUS, so that a test sees through Wine (and the test
 * machine) which folders the program could read and write and which status came back. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: folder_probe IN OUT STATUS\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY); /* no CR added before each LF */
    char text[256];
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL) {
        perror(argv[1]);
        return 3;
    }
    size_t n = fread(text, 1, sizeof text, in);
    fclose(in);
    fwrite(text, 1, n, stdout);
    FILE* out = fopen(argv[2], "wb");
    if (out == NULL) {
        perror(argv[2]);
        return 4;
    }
    fputs("written by folder_probe\n", out);
    fclose(out);
    return atoi(argv[3]);
}
