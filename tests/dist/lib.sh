# Shell helpers of the install tests: a scratch folder, an Xvfb of their own, a private tmux.
# Sourced by the tests; every helper fails the test with one line saying what went wrong.

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
need() { for t in "$@"; do command -v "$t" >/dev/null 2>&1 || skip "$t is not installed"; done; }

work=$(mktemp -d /tmp/velq-install-test.XXXXXX)
cleanups=()
cleanup() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" >/dev/null 2>&1 || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts an Xvfb on a display number it picks itself (-displayfd); sets $display.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  local pid=$!
  cleanups+=("kill $pid; wait $pid")
  local i
  for ((i = 0; i < 150; i++)); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  display=:$(head -n1 "$work/display")
  [[ $display != ":" ]] || fail "Xvfb did not start"
}

# Waits up to $2 seconds (default 10) for process $1 to end; sets $status.
wait_for_exit() {
  local pid=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "process $pid did not end within $limit s"; }
  status=0
  wait "$pid" || status=$?
}

# A key pressed and released as a person would, held long enough for the program to see it.
tap() {
  DISPLAY=$display xdotool keydown "$1"
  sleep 0.05
  DISPLAY=$display xdotool keyup "$1"
  sleep 0.25
}
