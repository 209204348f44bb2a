#!/usr/bin/env bash
# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#
# The platforms of cmake/platforms.txt (its header tells the fields), for the release's shell scripts
# and the hosted workflow. Sourced, it defines:
#   platforms [published]   each platform's record "ID LIBRARY ENGINE CLASSIFIER PRESET", one a line,
#                           in the file's order; with "published", only those with a Maven classifier
#   platform ID             the record of ID; fails, saying so on standard error, when there is none
#   surrogate ID            the record "FOLDER HOST ARCH USE" of ID's surrogate; nothing when it has none
# Run, it prints a platform's fields as lines NAME=VALUE, for a workflow's $GITHUB_ENV:
#   release/platforms.sh env ID   PLATFORM, LIBRARY, ENGINE, CLASSIFIER and PRESET of ID, and
#                                 SURROGATE_FOLDER and SURROGATE_HOST of its surrogate (empty without one)
#   release/platforms.sh list [published]   the IDs, one a line
# Bash 3.2 and any awk will do: macOS runs it too.

platforms_file="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/platforms.txt"

platforms() {
  awk -v only="${1:-}" '
    { sub(/#.*/, "") }
    $1 == "platform" {
      if (NF != 6) { printf "%s:%d: a platform line has 6 fields\n", FILENAME, FNR > "/dev/stderr"; bad = 1; exit 1 }
      if (only != "published" || $5 != "-") print $2, $3, $4, $5, $6
    }
    END { if (bad) exit 1 }' "$platforms_file"
}

platform() {
  local record
  record=$(platforms | awk -v id="$1" '$1 == id') || return 1
  if [ -z "$record" ]; then
    echo "platform '$1' is none of $(platforms | awk '{print $1}' | paste -sd' ' -) ($platforms_file)" >&2
    return 1
  fi
  echo "$record"
}

surrogate() {
  awk -v id="$1" '{ sub(/#.*/, "") } $1 == "surrogate" && $2 == id { print $3, $4, $5, $6 }' "$platforms_file"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case ${1:-} in
    env)
      record=$(platform "${2:-}")
      set -- $record
      printf 'PLATFORM=%s\nLIBRARY=%s\nENGINE=%s\nCLASSIFIER=%s\nPRESET=%s\n' "$@"
      read -r folder host _ <<<"$(surrogate "$1")" || true
      printf 'SURROGATE_FOLDER=%s\nSURROGATE_HOST=%s\n' "$folder" "$host"
      ;;
    list) platforms "${2:-}" | awk '{print $1}' ;;
    *)
      sed -n '/^# Run, it/,/^#   release\/platforms.sh list/p' "$0" >&2
      exit 2
      ;;
  esac
fi
