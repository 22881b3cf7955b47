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
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
trap 'exit 1' HUP INT TERM

# Debian's wine makes its server's folder at a random name under $TMPDIR and
# names it in the prefix's file "wineserver". Programs that start together
# while that name is not settled race to make it, and the losers end at once
# ("chdir to .../server-...: No such file or directory"). So the prefix and
# that folder are made by one program under a lock, and the folder is kept in
# the build beside the prefix, where every run looks and no cleaner of /tmp
# takes it away. A wine that makes no such folder needs only the prefix.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export TMPDIR="$prefix.tmp"
ready() {
    [ -f "$prefix/system.reg" ] || return 1
    if [ -f "$prefix/wineserver" ]; then
        [ -d "$TMPDIR/$(cat "$prefix/wineserver")" ]
        return
    fi
    for made in "$TMPDIR"/wine-*; do
        [ ! -e "$made" ]
        return
    done
}
# The registry reaches the disk (system.reg) only when the server ends,
# seconds after wineboot returns; until then the prefix is not ready for the
# next run either, which would make it again while the server goes. So the
# making waits for the server to end. wineboot's errors go to the log, which
# is shown if the making fails.
make_prefix() {
    WINEDEBUG='' wineboot --init >"$prefix.log" 2>&1 &&
        wineserver -w >>"$prefix.log" 2>&1 && ready
}
if ! ready; then
    mkdir -p "$TMPDIR"
    # The lock's descriptor is closed for wine: the server would hold the
    # lock for as long as it lives.
    exec 9>"$prefix.lock"
    flock 9
    if ! ready && ! make_prefix 9>&-; then
        echo "wine-run.sh: cannot make the wine prefix $prefix:" >&2
        cat "$prefix.log" >&2
        exit 1
    fi
    exec 9>&-
fi
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:$runtime;Z:/usr/x86_64-w64-mingw32/lib"

# 64 MiB in 512-byte blocks: far more than any test writes.
ulimit -f 131072
run() {
    status=0
    setpriv --pdeathsig KILL -- wine "$@" >"$out" 2>"$err" || status=$?
}
run "$@"
# Every program run here writes something: one that failed writing nothing at
# all never ran (wine 8 now and then ends so while many programs start at
# once), and is run once more, saying so.
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    echo "wine-run.sh: wine ended with status $status and wrote nothing; running it once more: $*" >&2
    run "$@"
fi
cat "$out"
cat "$err" >&2
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    echo "wine-run.sh: wine ended with status $status and wrote nothing: $*" >&2
fi
exit "$status"
