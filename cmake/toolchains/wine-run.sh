#!/bin/sh
# wine-run.sh PROGRAM [ARGUMENT...]
# Runs a MinGW-w64 program under wine, with the compiler's runtime DLLs on
# its path and wine's own messages kept out of its output. The wine prefix is
# made once, under a lock, before the first program runs, so that no run
# prints its making. The program writes to files that are passed on when it
# ends: the helper processes wine starts beside it outlive it, and would hold
# a pipe that the caller reads to its end (as CTest does) open for seconds.
set -eu
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
prefix=${WINEPREFIX:-$HOME/.wine}
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$(dirname "$prefix")"
    # shellcheck disable=SC2016 # the inner shell expands $1
    flock "$prefix.lock" sh -c '[ -f "$1/system.reg" ] || WINEPREFIX=$1 wineboot --init' \
        sh "$prefix" >/dev/null 2>&1
fi
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:$runtime;Z:/usr/x86_64-w64-mingw32/lib"

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$@" >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"
