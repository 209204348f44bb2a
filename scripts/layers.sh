# Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
# The test command's layers run side by side (sourced by scripts/test.sh). Each layer is one command
# run in the background with its output in a log file of its own; a layer starts once the layers it
# follows have passed, and at most JNI_PELORN_LAYERS (default 3) run at once, taken in the order they
# were declared. The machine's two cores stay busy that way: the layers that spend minutes in one
# emulated CPU (the test machine, qemu-user) leave the other core to the builds of the rest.
#
#   layer NAME [--after LAYER...] -- COMMAND [ARG...]
#       declares a layer, after the layers it follows; COMMAND runs with errexit, in the caller's
#       working folder, with no standard input.
#   run_layers LOGDIR
#       runs every declared layer, their logs LOGDIR/NAME.log. As each ends it prints
#       "=== NAME: passed in N s" or, for a failure, the layer's log whole and "=== NAME: FAILED after N s";
#       a layer that follows a failed one does not run, and fails. Then one line per layer, in the
#       order declared, "=== NAME: N s (CPU M s)": its own time, from its start to its end, and the
#       processor time its processes took (on two cores, busy side by side, M can reach 2N); and
#       returns 1 when any layer failed.

# _cpu_seconds FILE: the user and system time of the children in the output of `times`, in seconds.
_cpu_seconds() {
  sed -n 2p "$1" | tr 'ms' '  ' | awk '{ printf "%.0f", $1 * 60 + $2 + $3 * 60 + $4 }'
}

_layer_names=()
declare -A _layer_after=() _layer_command=()

layer() {
  local name=$1 after=()
  shift
  if [ "${1:-}" = --after ]; then
    shift
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do after+=("$1"); shift; done
  fi
  [ "${1:-}" = -- ] || { echo "layer $name: '--' and a command expected" >&2; return 2; }
  shift
  local a
  for a in "${after[@]}"; do
    [ -n "${_layer_command[$a]+set}" ] || { echo "layer $name: follows $a, which is not declared before it" >&2; return 2; }
  done
  _layer_names+=("$name")
  _layer_after[$name]="${after[*]}"
  _layer_command[$name]=$(printf '%q ' "$@")
}

run_layers() {
  local logs=$1 max=${JNI_PELORN_LAYERS:-3}
  mkdir -p "$logs"
  for name in "${_layer_names[@]}"; do rm -f "$logs/$name.log" "$logs/$name.times"; done
  local -A pid=() started=() seconds=() result=()
  local -a pending=("${_layer_names[@]}") waiting
  local running=0 name a blocked ready done_pid rc failed=0
  while :; do
    waiting=()
    for name in "${pending[@]}"; do
      ready=1 blocked=
      for a in ${_layer_after[$name]}; do
        case ${result[$a]:-} in
          passed) ;;
          '') ready=0 ;;
          *) blocked=$a ;;
        esac
      done
      if [ -n "$blocked" ]; then
        result[$name]="not run ($blocked failed)"
        seconds[$name]=0
        echo "=== $name: FAILED, not run: $blocked failed"
        failed=1
      elif [ "$ready" = 1 ] && [ "$running" -lt "$max" ]; then
        echo "=== $name: started"
        (
          trap 'times >"$logs/$name.times"' EXIT
          set -e
          eval "${_layer_command[$name]}"
        ) </dev/null >"$logs/$name.log" 2>&1 &
        pid[$!]=$name
        started[$name]=$SECONDS
        running=$((running + 1))
      else
        waiting+=("$name")
      fi
    done
    pending=("${waiting[@]}")
    [ "$running" -gt 0 ] || break
    rc=0
    wait -n -p done_pid || rc=$?
    name=${pid[$done_pid]}
    running=$((running - 1))
    seconds[$name]=$((SECONDS - started[$name]))
    if [ "$rc" = 0 ]; then
      result[$name]=passed
      echo "=== $name: passed in ${seconds[$name]} s"
    else
      result[$name]="FAILED (exit status $rc)"
      failed=1
      echo "=== $name: its log, $logs/$name.log:"
      cat "$logs/$name.log"
      echo "=== $name: FAILED after ${seconds[$name]} s (exit status $rc)"
    fi
  done
  echo "=== layers (logs in $logs; CPU: the seconds of processor time its processes took):"
  local line
  for name in "${_layer_names[@]}"; do
    line="=== $name: ${seconds[$name]} s"
    if [ -f "$logs/$name.times" ]; then
      line+=" (CPU $(_cpu_seconds "$logs/$name.times") s)"
    fi
    [ "${result[$name]}" = passed ] || line+=", ${result[$name]}"
    echo "$line"
  done
  return "$failed"
}
