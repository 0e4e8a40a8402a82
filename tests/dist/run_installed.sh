#!/usr/bin/env bash
# The pack run from an install root (a DESTDIR or an unpacked .deb), outside the build tree:
# --version; the window under an Xvfb of its own, with the installed module, showing what the
# installed simulator shows; the same through a chain of symlinks in other folders; the terminal
# host in a private tmux.
#   run_installed.sh ROOT SHOT_COMPARE VERSION
set -euo pipefail
source "$(dirname "$0")/lib.sh"
root=$(realpath "$1") compare=$2 version=$3
bin=$root/usr/bin/velquorinth sim=$root/usr/bin/velquorinth-sim
[[ -x $bin && -x $sim ]] || fail "no velquorinth and velquorinth-sim in $root/usr/bin"
module=$(find "$root/usr/lib" -name libvelq_window.so)
[[ $(wc -l <<< "$module") -eq 1 && -n $module ]] || fail "not one window module under $root/usr/lib: $module"
# Under a leak checker the system libraries' own leaks are suppressed, ours still count.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(realpath "$(dirname "$0")/../../tools/lsan.supp"):print_suppressions=0}
export XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"

[[ $(cd / && "$bin" --version) == "velquorinth $version" ]] || fail "--version says '$("$bin" --version)'"
echo "ok: --version"

need Xvfb xdotool xwd tmux
start_xvfb
# The reference: the menu as the installed simulator shows it.
"$sim" --frames 100 --png "90:$work/menu.png" --dump "90:$work/menu.dump" > /dev/null 2>&1 || [[ $? -eq 124 ]] ||
  fail "the simulator did not run"

# Runs the window through $1 from another folder: it must map the installed module, show the
# menu as the simulator does, carry the pack's icon and end on Esc with the farewell.
window_run() {
  local how=$1 program=$2
  (cd / && DISPLAY=$display VELQUORINTH_HOST=window exec "$program" > "$work/out" 2> "$work/err") &
  local pid=$!
  local win
  win=$(DISPLAY=$display timeout 20 xdotool search --sync --name 'velquorinth 1997' | head -n1) || true
  [[ -n $win ]] || { kill "$pid"; fail "$how: no window appeared: $(cat "$work/err")"; }
  grep -qF "$module" "/proc/$pid/maps" || fail "$how: the installed module $module is not loaded"
  DISPLAY=$display xdotool windowfocus --sync "$win"
  sleep 0.5
  DISPLAY=$display xwd -silent -id "$win" -out "$work/shot.xwd"
  "$compare" "$work/shot.xwd" "$work/menu.png" "$work/menu.dump" || fail "$how: the window does not show the menu"
  if command -v xprop > /dev/null; then
    local icon
    icon=$(DISPLAY=$display xprop -id "$win" _NET_WM_ICON)
    [[ $icon == *"Icon (64 x 64)"* ]] || fail "$how: the window has no icon: ${icon:0:80}"
  fi
  tap Escape
  wait_for_exit "$pid"
  [[ $status -eq 18 ]] || fail "$how: exit status $status, not 18: $(cat "$work/err")"
  printf 'velquorinth 1997\n\n' | cmp -s - "$work/out" || fail "$how: the farewell is '$(cat "$work/out")'"
  echo "ok: the window, $how"
}
window_run "run as installed" "$bin"
mkdir "$work/elsewhere" "$work/further"
ln -s "$bin" "$work/elsewhere/velquorinth"
ln -s ../elsewhere/velquorinth "$work/further/pack"
window_run "run through symlinks in other folders" "$work/further/pack"

# The terminal host in tmux: the menu drawn, Esc ends it.
sock=velq-install-$$
cleanups+=("tmux -L $sock kill-server" "rm -f '${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock'")
tmux -L "$sock" -f /dev/null new-session -d -s velq -x 100 -y 30 \
  "cd / && VELQUORINTH_HOST=terminal '$bin' > '$work/t.out' 2> '$work/t.err'; echo \$? > '$work/t.status'; sleep 60"
for ((i = 0; i < 100; i++)); do
  screen=$(tmux -L "$sock" capture-pane -p -t velq)
  grep -q "Hall of Fame" <<< "$screen" && break
  sleep 0.1
done
for label in Editorial "Hall of Fame" Dampflok Nordlicht Lotos; do
  grep -qF "$label" <<< "$screen" || fail "the terminal shows no '$label': $screen"
done
sleep 0.3
tmux -L "$sock" send-keys -t velq Escape
for ((i = 0; i < 100; i++)); do [[ -s $work/t.status ]] && break; sleep 0.1; done
[[ $(cat "$work/t.status" 2> /dev/null) == 18 ]] || fail "terminal: exit status '$(cat "$work/t.status" 2> /dev/null)': $(cat "$work/t.err")"
printf 'velquorinth 1997\n\n' | cmp -s - "$work/t.out" || fail "terminal: the farewell is '$(cat "$work/t.out")'"
echo "ok: the terminal host in tmux"
