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
base=$prefix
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
# that folder are made by one program under a lock, and every run waits for
# both. Wine 8 keeps the folder in the build beside the prefix (PREFIX.tmp),
# where no cleaner of /tmp takes it away; Debian's wine 10 aborts at its
# start whenever TMPDIR is set ("free(): invalid pointer"), so with it the
# folder is in /tmp. The making chooses; PREFIX.tmp is there when it chose
# the build.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
server_home() { # server_home PREFIX: where wine makes that prefix's server folder
    if [ -d "$1.tmp" ]; then echo "$1.tmp"; else echo "${TMPDIR:-/tmp}"; fi
}
made() { # made PREFIX: its registry, and its server's folder if it names one, there
    [ -f "$1/system.reg" ] || return 1
    [ ! -f "$1/wineserver" ] || [ -d "$(server_home "$1")/$(cat "$1/wineserver")" ]
}
ready() { # ready PREFIX: made, and its making ended (PREFIX.making, below)
    [ ! -e "$1.making" ] && made "$1"
}
# The registry reaches the disk (system.reg) only when the server ends,
# seconds after wineboot returns; until then the prefix is not ready for the
# next run either, which would make it again while the server goes. So the
# making waits for the server to end. wineboot's errors go to the log, which
# is shown if the making fails.
make_prefix() {
    case $(wine --version) in
    wine-[1-8].*) mkdir -p "$prefix.tmp" ;;
    esac
    if [ -d "$prefix.tmp" ]; then export TMPDIR="$prefix.tmp"; fi
    WINEDEBUG='' wineboot --init >"$prefix.log" 2>&1 &&
        wineserver -w >>"$prefix.log" 2>&1 && made "$prefix"
}
# registry_text TEXT: TEXT as wine's registry files hold it in a string, each
# character written as \x and the four hex digits of its UTF-16 code.
registry_text() {
    printf %s "$1" | iconv -f UTF-8 -t UTF-16BE | od -An -v -tx1 | tr -d ' \n' |
        sed 's/..../\\x&/g'
}
# A second user's prefix is the default user's, once that is made, copied
# and handed over: the profile's folder renamed, and the registry's paths to
# it, C:\\users\\NAME followed by \\ or ", rewritten. The copy names no server
# folder, so the making gives it one of its own; that is seconds, where
# making a prefix anew is ten.
copy_prefix() {
    ready "$base" || return 0
    for folder in "$base"/drive_c/users/*; do
        owner=${folder##*/}
        [ "$owner" = Public ] || break
    done
    [ -d "$base/drive_c/users/$owner" ] && [ "$owner" != Public ] || return 0
    rm -rf "$prefix" "$prefix.tmp"
    cp -a "$base" "$prefix"
    rm -f "$prefix/wineserver"
    if [ -d "$base.tmp" ]; then mkdir "$prefix.tmp"; fi
    mv "$prefix/drive_c/users/$owner" "$prefix/drive_c/users/$WINE_USER"
    user=$(registry_text "$WINE_USER" | sed 's/\\/\\\\/g')
    # shellcheck disable=SC1003 # the backslashes are sed's, in single quotes
    sed -i 's/\\\\users\\\\'"$owner"'\([\\"]\)/\\\\users\\\\'"$user"'\1/g' \
        "$prefix/user.reg" "$prefix/system.reg"
}
if ! ready "$prefix"; then
    # The lock's descriptor is closed for wine: the server would hold the
    # lock for as long as it lives.
    exec 9>"$prefix.lock"
    flock 9
    # PREFIX.making stands while the prefix is made: a copy has its registry
    # before its server's folder is made, and no run may start in it then. It
    # is made anew by the next run when the making did not end.
    rm -f "$prefix.making"
    if ! ready "$prefix"; then
        : >"$prefix.making"
        if [ "$prefix" != "$base" ]; then copy_prefix; fi
        if ! make_prefix 9>&-; then
            echo "wine-run.sh: cannot make the wine prefix $prefix:" >&2
            cat "$prefix.log" >&2
            exit 1
        fi
        rm -f "$prefix.making"
    fi
    exec 9>&-
fi
if [ -d "$prefix.tmp" ]; then export TMPDIR="$prefix.tmp"; fi
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:$runtime;Z:/usr/x86_64-w64-mingw32/lib"

# 64 MiB in 512-byte blocks: far more than any test writes.
ulimit -f 131072
run() {
    status=0
    setpriv --pdeathsig KILL -- wine "$@" >"$out" 2>"$err" || status=$?
}
# never_ran: the run failed, and neither the program nor anything but wine's
# own client wrote a line: every program run here writes something. Wine 8
# now and then ends so while many programs start at once; wine 10 says
# "wine client error:0: recvmsg: Connection reset by peer" when its server
# goes, idle, just as the program starts.
never_ran() {
    [ "$status" -ne 0 ] && [ ! -s "$out" ] && ! grep -qv '^wine client error:' "$err"
}
run "$@"
if never_ran; then
    echo "wine-run.sh: wine ended with status $status before the program ran; running it once more: $*" >&2
    run "$@"
fi
cat "$out"
cat "$err" >&2
if never_ran; then
    echo "wine-run.sh: wine ended with status $status before the program ran: $*" >&2
fi
exit "$status"
