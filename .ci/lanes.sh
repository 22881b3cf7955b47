# shellcheck shell=bash disable=SC2030,SC2031 # a lane's settings are its subshell's own
# .ci/lanes.sh: CI's lanes, checks that run side by side. Sourced by bash.
#
#   lane NAME JOBS [after=LANE] COMMAND...
#                               queues COMMAND as the lane NAME, whose tests run
#                               JOBS at a time, to start once LANE has passed
#   run_lanes                   runs the queued lanes; returns 1 when one failed
#   check PRESET [TEST...]      configures and builds the preset PRESET, then
#                               runs its test preset, or the ones named, or
#                               none for the word build-only
#   with_cores N COMMAND...     runs COMMAND with cores taken for it: one, and
#                               up to N as are free then (CI_TAKEN says how many)
#   at_exit COMMAND             runs COMMAND when the shell exits, however
#
# The cores are shared as make shares them between its jobs: run_lanes opens
# a jobserver with a token a core, CI_JOBS of them (nproc's unless set), in a
# FIFO at the descriptor CI_CORES, which MAKEFLAGS names, and whatever runs
# takes its tokens from there. check's
# builds are make's jobs (configured with .ci/make, which leaves out the -j
# of cmake --build); a lane takes one token for the job that make runs
# without one. A lane's tests run JOBS at once, whatever the builds of the
# other lanes hold when they start (a CTest run cannot take more later):
# for them it takes a token, and up to one for every two tests as are free
# then, which keeps builds off those cores. A taker waits for one token
# only, so that none holds tokens while it waits for more.
#
# Each lane writes to LANE_LOGS/NAME.log (build-ci/ unless set) and runs with
# CI_JOBS set to its JOBS; check notes in it the seconds at which each of its
# builds and test runs ended (lane_time). When a lane ends its result, its
# time and the seconds its processes spent on the cores are printed (those
# that it waited for: not a browser's or wine's servers, which leave it),
# and on a failure the end of its log, without the build's progress lines
# and the lines of passed tests. A lane is a process group of its own, ended
# with everything in it when the shell that started it ends.

lane_names=()
lane_jobs=()
lane_commands=()
lane_after=()
lanes_running=()
exit_actions=()

# The actions run newest first, each whether the one before failed or not.
run_exit_actions() {
  local i
  for ((i = ${#exit_actions[@]} - 1; i >= 0; i--)); do eval "${exit_actions[i]}" || true; done
}

at_exit() {
  exit_actions+=("$1")
  trap run_exit_actions EXIT
  trap 'exit 1' HUP INT TERM
}

lane() {
  lane_names+=("$1")
  lane_jobs+=("$2")
  shift 2
  case $1 in
  after=*) lane_after+=("${1#after=}") && shift ;;
  *) lane_after+=("") ;;
  esac
  lane_commands+=("$(printf '%q ' "$@")")
}

# The jobserver's tokens. make reads CI_CORES without blocking, so the lanes
# read their own descriptor of the FIFO, CI_CORES_TAKE, which blocks.
open_cores() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  exec {CI_CORES}<>"$fifo"
  exec {CI_CORES_TAKE}<"$fifo"
  rm "$fifo"
  printf "%$1s" '' | tr ' ' + >&"$CI_CORES"
  export CI_CORES CI_CORES_TAKE CI_CORES_COUNT=$1
  export MAKEFLAGS=" -j$1 --jobserver-auth=$CI_CORES,$CI_CORES"
}

with_cores() {
  local most=$1 status=0 tokens="" token
  shift
  if [ -z "${CI_CORES:-}" ]; then
    CI_TAKEN=$most "$@"
    return
  fi
  read -r -N 1 -u "$CI_CORES_TAKE" tokens
  while [ ${#tokens} -lt "$most" ] && read -r -t 0.01 -N 1 -u "$CI_CORES_TAKE" token; do
    tokens+=$token
  done
  CI_TAKEN=${#tokens} "$@" || status=$?
  printf %s "$tokens" >&"$CI_CORES"
  return "$status"
}

# run_tests PRESET JOBS: the test preset PRESET, JOBS tests at once.
run_tests() {
  ctest --preset "$1" -j "$2"
}

# lane_time WHAT: a line in the lane's log, the seconds since the lane
# started and what was done then.
lane_time() {
  echo "-- lane at $(($(date +%s) - ${LANE_STARTED:-$(date +%s)})) s: $*"
}

check() {
  local preset=$1 test jobs=${CI_JOBS:-$(nproc)}
  shift
  cmake --preset "$preset" ${CI_CORES:+"-DCMAKE_MAKE_PROGRAM=$PWD/.ci/make"} &&
    with_cores 1 cmake --build --preset "$preset" || return
  lane_time "$preset built"
  for test in "${@:-$preset}"; do
    [ "$test" != build-only ] || continue
    with_cores $(((jobs + 1) / 2)) run_tests "$test" "$jobs" || return
    lane_time "$test tested"
  done
}

# A log without make's progress lines and CTest's lines of passed tests.
short_log() {
  grep -vE '^\[ *[0-9]+%\] |^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* (Passed|Skipped) ' ||
    true
}

stop_lanes() {
  local pid
  for pid in "${lanes_running[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
}

# lane_cpu FILE: the seconds that the children of a shell spent on the cores,
# from what its times wrote to FILE.
lane_cpu() {
  sed -n '2{s/[ms]/ /g;p}' "$1" | awk '{ printf "%d", $1 * 60 + $2 + $3 * 60 + $4 }'
}

# start_lane INDEX LOGS: lane INDEX in the background, in a group of its own.
start_lane() {
  local name=${lane_names[$1]} command=${lane_commands[$1]} jobs=${lane_jobs[$1]}
  set -m
  (
    exit_actions=() lanes_running=() lane_names=() lane_jobs=() lane_commands=() lane_after=()
    trap - EXIT
    trap 'exit 1' HUP INT TERM
    export CI_JOBS=$jobs LANE_LOGS=$2/$name LANE_STARTED
    LANE_STARTED=$(date +%s)
    unset CMAKE_BUILD_PARALLEL_LEVEL
    set +e
    (
      set -e
      eval "$command"
    )
    status=$?
    times >"$2/$name.times" # in this shell: a pipe's would count nothing
    exit "$status"
  ) >"$2/$name.log" 2>&1 </dev/null &
  set +m
}

run_lanes() {
  local logs=${LANE_LOGS:-build-ci} failed=0 next pid status name seconds cpu after
  local -A name_of start_of ended
  local -a waiting=("${!lane_names[@]}") still
  mkdir -p "$logs"
  [ -n "${CI_CORES:-}" ] || open_cores "${CI_JOBS:-$(nproc)}"
  at_exit stop_lanes
  echo "lanes: ${lane_names[*]}, on $CI_CORES_COUNT cores"
  while [ ${#waiting[@]} -gt 0 ] || [ ${#name_of[@]} -gt 0 ]; do
    still=()
    for next in "${waiting[@]}"; do
      after=${lane_after[next]}
      if [ -n "$after" ] && [ "${ended[$after]:-}" != passed ]; then
        if [ -n "${ended[$after]:-}" ]; then
          echo "lane ${lane_names[next]}: not run, as $after failed"
          ended[${lane_names[next]}]=failed
          failed=1
        else
          still+=("$next")
        fi
        continue
      fi
      start_lane "$next" "$logs"
      name_of[$!]=${lane_names[next]}
      start_of[$!]=$SECONDS
      lanes_running=("${!name_of[@]}")
    done
    waiting=("${still[@]}")
    if [ ${#name_of[@]} -eq 0 ]; then
      [ ${#waiting[@]} -eq 0 ] && continue
      for next in "${waiting[@]}"; do # after a lane that is not queued
        echo "lane ${lane_names[next]}: not run, as ${lane_after[next]} never ran"
      done
      failed=1
      break
    fi
    status=0
    wait -n -p pid "${!name_of[@]}" || status=$?
    name=${name_of[$pid]}
    seconds=$((SECONDS - start_of[$pid]))
    unset "name_of[$pid]" "start_of[$pid]"
    lanes_running=("${!name_of[@]}")
    cpu=$(lane_cpu "$logs/$name.times" 2>/dev/null) || true
    rm -f "$logs/$name.times"
    if [ "$status" -eq 0 ]; then
      ended[$name]=passed
      echo "lane $name: passed in $seconds s, ${cpu:-?} s on the cores"
    else
      ended[$name]=failed
      failed=1
      echo "lane $name: FAILED with status $status in $seconds s; the end of $logs/$name.log:"
      short_log <"$logs/$name.log" | tail -40 | sed 's/^/  /'
    fi
  done
  lane_names=() lane_jobs=() lane_commands=() lane_after=()
  return "$failed"
}
