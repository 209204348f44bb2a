// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

/**
 * The Java side of tests/vm/any-folder.sh, run on the i386 JVM from the class folder the test made:
 * prints the JVM's data model and the file IN of the current folder, writes OUT there and reads it
 * back, and exits with STATUS.
 */
public final class FolderProbe {
  private FolderProbe() {}

  public static void main(String[] args) throws Exception {
    Path in = Paths.get(args[0]);
    Path out = Paths.get(args[1]);
    System.out.println("data model " + System.getProperty("sun.arch.data.model"));
    System.out.print(new String(Files.readAllBytes(in), StandardCharsets.UTF_8));
    Files.write(out, "written by FolderProbe\n".getBytes(StandardCharsets.UTF_8));
    System.out.print(new String(Files.readAllBytes(out), StandardCharsets.UTF_8));
    System.exit(Integer.parseInt(args[2]));
  }
}
