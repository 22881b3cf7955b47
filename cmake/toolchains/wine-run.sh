#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# Runs a MinGW-w64 program under wine in the wine prefix PREFIX (a folder of
# the build, so that nothing is written to ~/.wine), with the compiler's
# runtime DLLs on its path and wine's own messages kept out of its output.
# The prefix is made once, under a lock, before the first program runs, so
# that no run prints its making. With WINE_USER=NAME set, the program runs
# as the Windows user NAME, in a prefix of its own (PREFIX-NAME), and its
# temporary folder is C:\users\NAME\Temp: WINE_USER=Jiří tries a Czech
# user's folder, whose name the ANSI code page cannot hold.
#
# The program writes to files that are passed on when it ends: the helper
# processes wine starts beside it outlive it, and would hold a pipe that the
# caller reads to its end (as CTest does) open for seconds. Those files are
# bounded (ulimit -f) so that a program that writes without end is stopped,
# and wine goes when this script goes, even when it is killed.
set -eu
prefix=$1
shift
if [ -n "${WINE_USER:-}" ]; then
    prefix=$prefix-$WINE_USER
    export USER="$WINE_USER" LOGNAME="$WINE_USER"
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$(dirname "$prefix")"
    # shellcheck disable=SC2016 # the inner shell expands $1
    flock "$prefix.lock" sh -c '[ -f "$1/system.reg" ] || wineboot --init' \
        sh "$prefix" >/dev/null 2>&1
fi
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:$runtime;Z:/usr/x86_64-w64-mingw32/lib"

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
trap 'exit 1' HUP INT TERM
# 64 MiB in 512-byte blocks: far more than any test writes.
ulimit -f 131072
status=0
setpriv --pdeathsig KILL -- wine "$@" >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"
