# shellcheck shell=bash disable=SC2030,SC2031 # a lane's settings are its subshell's own
# .ci/lanes.sh: CI's lanes, checks that run side by side. Sourced by bash.
#
#   lane NAME JOBS COMMAND...   queues COMMAND as the lane NAME, which needs
#                               JOBS of the cores (no more than there are)
#   run_lanes                   runs the queued lanes; returns 1 when one failed
#   check PRESET [TEST...]      configures and builds the preset PRESET, then
#                               runs its test preset, or the ones named
#   at_exit COMMAND             runs COMMAND when the shell exits, however
#   share PERCENT               prints PERCENT of CI_JOBS, at least 1: the jobs
#                               of a lane within a lane
#
# run_lanes shares CI_JOBS cores (all that nproc gives, unless set) between
# the lanes: a lane starts, first come first served, once its jobs are free,
# and gives them back when it ends. It runs with CI_JOBS and
# CMAKE_BUILD_PARALLEL_LEVEL set to its jobs, so that its builds and
# check's tests stay within them, and a lane that queues lanes of its own
# shares them again. Each lane writes to LANE_LOGS/NAME.log (build-ci/
# unless set). When a lane ends, its result, its time and the seconds its
# processes spent on the cores are printed, and on a failure the end of its
# log, without the build's progress lines and the lines of passed tests. A
# lane is a process group of its own, ended with everything in it when the
# shell that started it ends.

lane_names=()
lane_jobs=()
lane_commands=()
lanes_running=()
exit_actions=()
run_exit_actions() {
  local action
  for action in "${exit_actions[@]}"; do eval "$action"; done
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
  lane_commands+=("$(printf '%q ' "$@")")
}

share() {
  local jobs=$((${CI_JOBS:-$(nproc)} * $1 / 100))
  echo $((jobs < 1 ? 1 : jobs))
}

check() {
  local preset=$1 test
  shift
  cmake --preset "$preset" && cmake --build --preset "$preset" || return
  for test in "${@:-$preset}"; do
    ctest --preset "$test" -j "${CI_JOBS:-$(nproc)}" || return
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

# start_lane INDEX JOBS LOGS: lane INDEX in the background, in a group of its own.
start_lane() {
  local name=${lane_names[$1]}
  set -m
  (
    exit_actions=() lanes_running=()
    trap - EXIT
    trap 'exit 1' HUP INT TERM
    export CI_JOBS=$2 CMAKE_BUILD_PARALLEL_LEVEL=$2 LANE_LOGS=$3/$name
    set +e
    (
      set -e
      eval "${lane_commands[$1]}"
    )
    status=$?
    times >"$3/$name.times" # in this shell: a pipe's would count nothing
    exit "$status"
  ) >"$3/$name.log" 2>&1 </dev/null &
  set +m
}

run_lanes() {
  local cores=${CI_JOBS:-$(nproc)} logs=${LANE_LOGS:-build-ci}
  local free failed=0 next pid status name jobs seconds cpu
  local -A name_of jobs_of start_of
  local -a waiting=("${!lane_names[@]}") still
  free=$cores
  mkdir -p "$logs"
  at_exit stop_lanes
  while [ ${#waiting[@]} -gt 0 ] || [ ${#name_of[@]} -gt 0 ]; do
    still=()
    for next in "${waiting[@]}"; do
      jobs=${lane_jobs[next]}
      [ "$jobs" -le "$cores" ] || jobs=$cores
      if [ "$jobs" -gt "$free" ]; then
        still+=("$next")
        continue
      fi
      start_lane "$next" "$jobs" "$logs"
      name_of[$!]=${lane_names[next]}
      jobs_of[$!]=$jobs
      start_of[$!]=$SECONDS
      lanes_running=("${!name_of[@]}")
      free=$((free - jobs))
      echo "lane ${lane_names[next]}: started with $jobs of $cores cores"
    done
    waiting=("${still[@]}")
    status=0
    wait -n -p pid "${!name_of[@]}" || status=$?
    name=${name_of[$pid]}
    seconds=$((SECONDS - start_of[$pid]))
    free=$((free + jobs_of[$pid]))
    unset "name_of[$pid]" "jobs_of[$pid]" "start_of[$pid]"
    lanes_running=("${!name_of[@]}")
    cpu=$(lane_cpu "$logs/$name.times" 2>/dev/null) || true
    rm -f "$logs/$name.times"
    if [ "$status" -eq 0 ]; then
      echo "lane $name: passed in $seconds s, ${cpu:-?} s on the cores"
    else
      failed=1
      echo "lane $name: FAILED with status $status in $seconds s; the end of $logs/$name.log:"
      short_log <"$logs/$name.log" | tail -40 | sed 's/^/  /'
    fi
  done
  lane_names=() lane_jobs=() lane_commands=()
  return "$failed"
}
