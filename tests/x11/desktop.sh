#!/usr/bin/env bash
# The Linux program on the X display in $DISPLAY (scripts/test runs it under
# xvfb-run at 1920x1080x24, with no window manager, so the work area is the
# whole screen), with its own empty configuration, cache and runtime
# folders:
#   tests/x11/desktop.sh NATIVE_BUILD_DIR [ARTEFACT_DIR]
# Checks that the six default widget windows appear at their default spots
# with drawn pixels (screenshot desktop.png), that a second start signals
# the first and ends (the first opens its "Pelmar Settings" window), that a
# mouse drag moves a widget, that a right-click opens the menu (screenshot
# menu.png) and Escape closes it, and that SIGTERM saves config.json with
# every piece placed where its window stands. Prints the program's CPU
# time and resident memory over an idle period (PELMAR_IDLE_SECONDS, 20 by
# default).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
prog=$(cd "$1/apps/pelmar" && pwd)/pelmar
out=${2:-$root/build/x11-desktop}
idle=${PELMAR_IDLE_SECONDS:-20}
sources=(clock sys cpu gpu net geo)  # the default pieces, in configuration order

[ -x "$prog" ] || { echo "x11 desktop: $prog is not built" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "x11 desktop: needs an X display (run it under xvfb-run)" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cfg=$XDG_CONFIG_HOME/Pelmar/config.json

fail=0
failed() { echo "x11 desktop: $*" >&2; fail=1; }
# shellcheck source=tests/lib/xwindows.sh
. "$root/tests/lib/xwindows.sh"

# ---- Start: all six windows shown within ten seconds; the first frame is
# when the first of them is mapped (a widget is shown after its first
# present; its window exists, hidden, before).
start=$(now)
"$prog" >"$work/program.log" 2>&1 &
pid=$!
first_frame=""
for _ in $(seq 1 1000); do
  kill -0 $pid 2>/dev/null || { failed "pelmar ended at start"; break; }
  scan
  shown=0
  for entry in "${win[@]}"; do
    viewable "${entry%% *}" && shown=$((shown + 1))
  done
  [ -z "$first_frame" ] && [ $shown -gt 0 ] && first_frame=$(since "$start")
  [ $shown -ge ${#sources[@]} ] && break
  sleep 0.01
done
require_windows "$work/program.log" "${sources[@]}"

# ---- Default spots and drawn pixels, on one screenshot kept as an artefact.
sleep 2  # a tick or two, so the screenshot shows readings
scan
check_default_spots "${sources[@]}"
shot=$out/desktop.png
check_drawn "$shot" "${sources[@]}"

# ---- A second start signals the first over its socket and ends; the
# first opens its settings window.
timeout 20 "$prog" >"$work/second.log" 2>&1 || failed "the second start did not end by itself within 20 s"
kill -0 $pid 2>/dev/null || failed "the first instance ended after the second start"
settings=""
for _ in $(seq 1 50); do
  settings=$(xwininfo -root -tree 2>/dev/null | awk '/"Pelmar Settings":/ { print $1; exit }')
  [ -n "$settings" ] && viewable "$settings" && break
  settings=""
  sleep 0.1
done
if [ -z "$settings" ]; then
  failed "the second start opened no \"Pelmar Settings\" window"
else
  import -silent -window root "$out/settings.png"
  xdotool key Escape  # the window took the keyboard focus when it opened
  for _ in $(seq 1 50); do viewable "$settings" || break; sleep 0.1; done
  viewable "$settings" && failed "Escape left \"Pelmar Settings\" open"
fi

# ---- Idle: CPU time and resident memory.
c0=$(cpu_ticks $pid)
sleep "$idle"
c1=$(cpu_ticks $pid)
cpu=$(cpu_percent $((c1 - c0)) "$idle")
rss=$(rss_mb $pid)

# ---- A drag moves the window by the drag (nothing within snapping reach).
scan
read -r id w h x y <<<"${win[cpu]}"
mouse_drag $((x + w / 2)) $((y + h / 2)) $((x + w / 2 - 700)) $((y + h / 2 + 50))
scan
read -r id w h x2 y2 <<<"${win[cpu]}"
[ "$x2 $y2" = "$((x - 700)) $((y + 50))" ] ||
  failed "a drag by (-700, 50) took \"Pelmar cpu\" from ($x, $y) to ($x2, $y2)"

# ---- A right-click opens the pop-up menu; Escape closes it.
menu=$(open_menu clock)
if [ -z "$menu" ]; then
  failed "a right-click on \"Pelmar clock\" opened no menu window"
else
  sleep 0.3
  import -silent -window root "$out/menu.png"
  read -r mw mh mx my < <(xwininfo -id "$menu" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h, x, y }')
  drawn "$mw" "$mh" "$mx" "$my" "$out/menu.png" || failed "the menu shows nothing but one colour"
  xdotool key Escape
  for _ in $(seq 1 50); do viewable "$menu" || break; sleep 0.1; done
  viewable "$menu" && failed "Escape left the menu open ($(xwininfo -id "$menu" | sed -n 's/^xwininfo: Window id: //p'))"
fi

# ---- SIGTERM: the layout is saved with every piece where its window stands.
scan
kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then
  failed "pelmar did not end within 10 s of SIGTERM"
elif [ ! -f "$cfg" ]; then
  failed "no config.json after SIGTERM"
else
  cp "$cfg" "$out/config.json"
  for s in "${sources[@]}"; do
    read -r id w h x y <<<"${win[$s]}"
    got=$(jq -r --arg s "$s" '[.pieces[] | select(.source == $s)] | first | "\(.placed) \(.x) \(.y)"' "$cfg")
    [ "$got" = "true $x $y" ] || failed "config.json has \"$s\" as placed/x/y \"$got\", its window stands at ($x, $y)"
  done
fi
pid=""

echo "x11 desktop: first frame $first_frame s after the start"
echo "x11 desktop: idle ${idle} s: CPU $cpu % of one core, resident memory $rss MB"
echo "x11 desktop: screenshot $shot"
[ $fail -eq 0 ] && echo "x11 desktop: six widgets at their default spots; the second start, the drag, the menu and SIGTERM behave"
exit $fail
