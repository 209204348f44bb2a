#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# Installs what building and testing need, from Debian's packages. Run as root on Debian 12.
#   install-deps.sh demo   only what building the library and running the demo need: the host's
#                          compiler, CMake, Ninja, nlohmann JSON and the JDK 17 the demo runs on;
#                          no foreign architecture, emulator or cross compiler
#   install-deps.sh first  what the layers of the test command that start first need (the portable
#                          Linux and macOS builds, the sanitizer build): the host's compilers and
#                          clang 14, GoogleTest, nlohmann JSON, the JDK 17 and JUnit; and every package
#                          already installed that the rest would upgrade or downgrade, brought to that
#                          version now (for example libc6, libc6-dev and the JDK, which the foreign
#                          architectures' libc6 and JVMs must match), so that the rest only adds packages
#   install-deps.sh rest   the rest of "all", while the test command's first layers build: refuses,
#                          naming them, to change any package already installed, and reads the apt
#                          lists that "first" read (no apt-get update)
#   install-deps.sh        (or "all") everything the test command needs, as below
#
# Besides the host's tools, the builds that are executed here need:
#   the i386 architecture        for the 32-bit JDK;
#   the arm64 architecture       for the arm64 JRE that the aarch64 build's JVM tests run under qemu;
#   openjdk-17-jdk-headless:i386 a 32-bit HotSpot for the i686 Linux build's JVM tests, and
#   openjdk-17-jre-headless:arm64 an arm64 HotSpot for the aarch64 build's: each must be the same
#                                version as the amd64 JDK (Multi-Arch: same), so all three are named
#                                in one apt-get call whenever one is missing or their versions differ;
#   g++-i686-linux-gnu           the i686 Linux build;
#   g++-aarch64-linux-gnu        the aarch64 Linux build, run by qemu-user;
#   qemu-user                    also runs the surrogate's i686 host (qemu-i386) in the dev build's
#                                chain tests, where this kernel starts no 32-bit program;
#   g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
#                                the Windows x64 build (preset win64): the x64 bridge and the surrogate;
#   wine64                       Wine's 64-bit side, for the x64 build's programs (a 64-bit prefix whose
#                                32-bit side, wine32:i386, runs the surrogate's 32-bit host);
#   googletest                   GoogleTest's sources, built by each cross toolchain;
#   libgmock-dev                 GoogleMock for the native tests (libgtest-dev does not bring it);
#   git                          the release test copies the tree by what git tracks;
#   qemu-system-x86 busybox-static cpio xz-utils
#                                the test machine (testenv/vm/run-in-vm): an emulated x86-64 machine
#                                whose kernel starts 32-bit programs, for the i386 JVM with its
#                                compilers and for Wine where this kernel starts none; its kernel is
#                                Debian's amd64 kernel package, fetched and unpacked (not installed)
#                                into $JNI_PELORN_VM_CACHE or $HOME/.cache/jni_pelorn-vm by
#                                testenv/vm/fetch-kernel (xz-utils unpacks the kernel image);
#   wine wine32:i386             Wine 8.0 for the 32-bit Windows DLL's test program (testenv/win32/run-wine);
#   squashfs-tools               where the test machine runs Wine, the image of the prefix it makes once
#                                and reuses (mksquashfs, run in the machine from the host's files);
#   maven libmaven-dependency-plugin-java
#                                the release test's Maven client (3.8.7) and the plugin it resolves
#                                with, from Debian's /usr/share/maven-repo (release/maven/test-resolve.sh);
#   gnupg                        signs the release's Maven repository when a key is given, and checks
#                                the signatures in the release test;
#   tomcat10                     the servlet container of the test jvm_servlet_container: catalina.sh
#                                and Tomcat's jars (tomcat10-common, libtomcat10-java, with the servlet
#                                API jar the test's servlet compiles against) and the configuration the
#                                test copies into a CATALINA_BASE of its own (/usr/share/tomcat10/etc).
#                                On a machine run by systemd the package also starts its own service on
#                                port 8080, which the test does not use;
#   libjetty9-java               the second servlet container, embedded by the test jvm_servlet_jetty
#                                (Jetty 9's jars in /usr/share/java, with the javax.servlet API jar of
#                                libservlet-api-java it depends on);
#   libfelix-framework-java libeclipse-osgi-java
#                                the two OSGi frameworks the tests osgi_felix and osgi_equinox embed
#                                (Felix 4.6.1, Equinox 3.18).
# jpackage, which the test modules_app_image runs, comes with openjdk-17-jre-headless (the program)
# and openjdk-17-jdk-headless (its module jdk.jpackage).
# At the end every tool the test command calls is checked for, and a missing one fails the run by name.
set -euo pipefail

mode=${1:-all}
case $mode in
  demo | first | rest | all) ;;
  *) echo "usage: install-deps.sh [demo|first|rest|all]" >&2; exit 2 ;;
esac

export DEBIAN_FRONTEND=noninteractive

# apt_install PACKAGE...: without recommended packages. Under CI (CI=true, a machine used once) dpkg
# skips its fsync calls and man-db does not rebuild its index: together about a minute of the
# installs on a fresh machine. A machine of a developer's keeps both.
apt_install() {
  local options=(-y -q --no-install-recommends)
  if [ "${CI:-}" = true ]; then
    options+=(-o Dpkg::Options::=--force-unsafe-io)
    rm -f /var/lib/man-db/auto-update  # man-db's trigger runs only while this file exists
  fi
  apt-get install "${options[@]}" "$@"
}

packages=(
  cmake ninja-build g++ clang-14 lld-14 llvm-14 libclang-rt-14-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev googletest git
  openjdk-17-jdk-headless default-jdk-headless junit5
  valgrind
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  qemu-user
  g++-i686-linux-gnu g++-aarch64-linux-gnu
  qemu-system-x86 busybox-static cpio xz-utils
  wine wine32:i386 wine64 squashfs-tools
  maven libmaven-dependency-plugin-java gnupg
  tomcat10
  libjetty9-java libfelix-framework-java libeclipse-osgi-java
)
jdk=openjdk-17-jdk-headless
jre=openjdk-17-jre-headless
jvms=("$jdk:amd64" "$jdk:i386" "$jre:arm64")

installed_version() {
  { dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null || true; } | sed -n 's/^install ok installed //p'
}

# find_missing: sets `missing` to what "all" still has to install. The JVMs go together, so apt can
# keep their versions equal.
find_missing() {
  missing=()
  local p versions=()
  for p in "${packages[@]}"; do
    [ -n "$(installed_version "$p")" ] || missing+=("$p")
  done
  for p in "${jvms[@]}"; do versions+=("$(installed_version "$p")"); done
  if [ -z "${versions[0]}" ] || [ "${versions[0]}" != "${versions[1]}" ] || [ "${versions[0]}" != "${versions[2]}" ]; then
    missing+=("${jvms[@]}")
  fi
}

# changes_to_installed PACKAGE...: the packages already installed that apt would upgrade, downgrade
# ("name") or remove ("-name") to install these, one a line, from a simulated install.
changes_to_installed() {
  apt-get install -s -q --no-install-recommends "$@" |
    sed -n -e 's/^Inst \([^ ]*\) \[.*$/\1/p' -e 's/^Remv \([^ ]*\).*$/-\1/p'
}

# foreign_architectures: adds those dpkg does not know yet; sets update_needed when it adds one.
update_needed=0
foreign_architectures() {
  local arch known
  # Read whole before grep looks: grep -q leaves a pipe at its first match, and with pipefail the
  # writer's broken pipe would read as "missing".
  known=$(dpkg --print-foreign-architectures)
  for arch in i386 arm64; do
    if ! grep -qx "$arch" <<<"$known"; then
      [ "$mode" != rest ] || { echo "install-deps rest: the $arch architecture is missing: run install-deps.sh first" >&2; exit 1; }
      echo "adding the $arch architecture"
      dpkg --add-architecture "$arch"
      update_needed=1
    fi
  done
}

# A subset of the packages, on the machine's own architecture, and what must be there after it.
case $mode in
  demo)
    subset=(cmake ninja-build g++ nlohmann-json3-dev openjdk-17-jdk-headless default-jdk-headless)
    subset_need=(cmake ninja g++ /usr/lib/jvm/java-17-openjdk-amd64/bin/java /usr/include/nlohmann/json.hpp)
    ;;
  first)
    subset=(cmake ninja-build g++ clang-14 lld-14 llvm-14 libclang-rt-14-dev nlohmann-json3-dev
            libgtest-dev libgmock-dev googletest git openjdk-17-jdk-headless default-jdk-headless junit5)
    subset_need=(cmake ninja g++ clang-14 llvm-objcopy-14 /usr/lib/jvm/java-17-openjdk-amd64/bin/java
                 /usr/include/nlohmann/json.hpp /usr/include/gmock/gmock.h /usr/src/googletest/CMakeLists.txt
                 /usr/share/java/junit-platform-console-standalone.jar git)
    ;;
esac
if [ "$mode" = demo ] || [ "$mode" = first ]; then
  absent=()
  for p in "${subset[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || absent+=("$p")
  done
  changed=()
  if [ "$mode" = first ]; then
    # What the rest will install, simulated on fresh lists: every package already installed that it
    # would move goes in now, at the version it would move to. The builds that start next read the
    # system's headers, libraries and JDK while the rest installs; apt then only adds packages.
    foreign_architectures
    find_missing
    if [ ${#absent[@]} -gt 0 ] || [ ${#missing[@]} -gt 0 ] || [ "$update_needed" = 1 ]; then
      apt-get update -q
    fi
    if [ ${#missing[@]} -gt 0 ]; then
      mapfile -t changed < <(changes_to_installed "${missing[@]}")
      removed=$(printf '%s\n' "${changed[@]}" | sed -n 's/^-//p')
      if [ -n "$removed" ]; then
        echo "install-deps first: installing the rest would remove: $(echo $removed); remove or replace them first" >&2
        exit 1
      fi
    fi
  fi
  if [ ${#absent[@]} -gt 0 ] || [ ${#changed[@]} -gt 0 ]; then
    echo "installing: ${absent[*]}"
    [ ${#changed[@]} -eq 0 ] || echo "upgrading now, not beside the builds: ${changed[*]}"
    [ "$mode" = first ] || apt-get update -q
    # Installing a package by name marks it as installed by hand: those apt had installed for
    # another package stay so marked.
    auto=
    [ ${#changed[@]} -eq 0 ] || auto=$(apt-mark showauto "${changed[@]}")
    apt_install "${absent[@]}" "${changed[@]}"
    [ -z "$auto" ] || apt-mark auto $auto >/dev/null
  fi
  for n in "${subset_need[@]}"; do
    case $n in
      /*) [ -e "$n" ] ;;
      *) command -v "$n" >/dev/null ;;
    esac || { echo "install-deps: still missing after installing: $n" >&2; exit 1; }
  done
  exit 0
fi

foreign_architectures
find_missing
if [ "$mode" = rest ]; then
  # Beside the builds: only packages not yet installed, on the lists "first" read.
  if [ ${#missing[@]} -gt 0 ]; then
    moved=$(changes_to_installed "${missing[@]}")
    if [ -n "$moved" ]; then
      echo "install-deps rest: installing ${missing[*]} would change installed packages while the builds run:" \
        "$(echo $moved) (a leading - is a removal); install-deps.sh first brings them to their versions" >&2
      exit 1
    fi
    echo "installing: ${missing[*]}"
    apt_install "${missing[@]}"
  fi
elif [ ${#missing[@]} -gt 0 ] || [ "$update_needed" = 1 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    apt_install "${missing[@]}"
  fi
fi

# The test machine's kernel and modules, unpacked into a cache folder outside the clone.
apt-cache show linux-image-amd64 >/dev/null 2>&1 || apt-get update -q
"$(dirname "$0")/../testenv/vm/fetch-kernel"
vm_cache=${JNI_PELORN_VM_CACHE:-$HOME/.cache/jni_pelorn-vm}

# What the test command runs, by the name it calls it.
need=(
  cmake ninja g++ clang-14 i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++-posix i686-w64-mingw32-dlltool
  x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-dlltool
  qemu-aarch64 qemu-i386 i686-linux-gnu-g++ aarch64-linux-gnu-g++ valgrind
  /usr/lib/jvm/java-17-openjdk-amd64/bin/java /usr/lib/jvm/java-17-openjdk-i386/bin/java
  /usr/lib/jvm/java-17-openjdk-arm64/bin/java /lib/ld-linux-aarch64.so.1 /lib/ld-linux.so.2
  /lib/aarch64-linux-gnu/libstdc++.so.6
  /usr/src/googletest/CMakeLists.txt /usr/include/gmock/gmock.h git
  qemu-system-x86_64 /bin/busybox cpio xz wine wineserver wineboot /usr/lib/wine/wine /usr/lib/wine/wine64 mksquashfs
  mvn /usr/share/maven-repo/org/apache/maven/plugins/maven-dependency-plugin/3.5.0 gpg gpgconf
  /usr/share/tomcat10/bin/catalina.sh /usr/share/tomcat10/etc/server.xml /usr/share/java/tomcat10-servlet-api.jar
  /usr/share/java/jetty9-deploy.jar /usr/share/java/servlet-api.jar
  /usr/share/java/org.apache.felix.framework.jar /usr/share/java/eclipse-osgi.jar
  /usr/lib/jvm/java-17-openjdk-amd64/bin/jpackage
  "$vm_cache/$(cat "$vm_cache/current" 2>/dev/null)/vmlinuz"
)
absent=()
for n in "${need[@]}"; do
  case $n in
    /*) [ -e "$n" ] || absent+=("$n") ;;
    *) command -v "$n" >/dev/null || absent+=("$n") ;;
  esac
done
if [ ${#absent[@]} -gt 0 ]; then
  echo "install-deps: still missing after installing: ${absent[*]}" >&2
  exit 1
fi
for p in "${jvms[@]}"; do
  v=$(installed_version "$p")
  if [ "$v" != "$(installed_version "${jvms[0]}")" ]; then
    echo "install-deps: $p is '$v', not the version of ${jvms[0]}; the JVMs must be of one version" >&2
    exit 1
  fi
done
