#!/usr/bin/env bash
# The desktop program under Wine, in a fresh Wine prefix, on the X display
# in $DISPLAY (scripts/test runs it under xvfb-run at 1920x1080x24, with no
# window manager, so Wine's work area is the whole screen):
#   tests/wine/desktop.sh WINDOWS_BUILD_DIR [ARTEFACT_DIR]
# Checks that the six default widget windows appear at their default spots
# with drawn pixels, that a second start exits and leaves the first running
# with its "Pelmar Settings" window open and centred (screenshot
# settings.png), that the window's "WIDGET" tab changes what it shows and
# Escape closes it, that a mouse drag moves a widget and a drop near another
# snaps to it, that a right-click opens the menu and its "Edit mode" shows
# the overlay (screenshots menu.png and edit-mode.png), that the settings
# window's "Size" slider changes the widgets' scale, and that ending the
# session saves config.json with that scale and every piece placed where
# its window stands. Prints Wine's figures: CPU time over the idle minute,
# resident memory, time to the first frame (warnings only: they vary with
# the machine). PELMAR_IDLE_SECONDS shortens the idle minute. Where the
# settings window's controls lie comes from the native pelmar-cli
# (build/native, or the one PELMAR_CLI names).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(cd "$1/apps" && pwd)/Pelmar.exe
out=${2:-$root/build/wine-desktop}
idle=${PELMAR_IDLE_SECONDS:-60}
sources=(clock sys cpu gpu net geo)  # the default pieces, in configuration order
base=${PELMAR_WINEPREFIX:-$HOME/.cache/pelmar/wine}

[ -f "$exe" ] || { echo "wine desktop: $exe is not built" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "wine desktop: needs an X display (run it under xvfb-run)" >&2; exit 1; }
[ -f "$base/system.reg" ] || { echo "wine desktop: no Wine prefix at $base; run scripts/setup" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true  # only this run's prefix
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of the set-up prefix, without anything an earlier run of the
# program left in it.
cp -a "$base" "$WINEPREFIX"
find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -path '*/AppData/*/Pelmar' -exec rm -rf {} +

fail=0
failed() { echo "wine desktop: $*" >&2; fail=1; }
# shellcheck source=tests/lib/xwindows.sh
. "$root/tests/lib/xwindows.sh"
# Wine's own start is not the program's: its server and services in a new
# prefix, and the desktop process that the first window of a session would
# otherwise start (on Windows the desktop is always there). Both happen
# before the clock starts. The desktop is ready once its own X windows
# exist; until then a program's first window waits for it.
start_wine_desktop() {
  wine explorer.exe /desktop >/dev/null 2>&1 &
  for _ in $(seq 200); do
    xwininfo -root -children 2>/dev/null | grep -q '("explorer.exe" ' && break
    sleep 0.05
  done
}
t=$(now)
wine cmd /c exit >/dev/null 2>&1 || true
start_wine_desktop
wine_start=$(since "$t")

# Starts the program; returns once all six widget windows exist (or after
# a minute). Sets pid and first_frame: seconds from the start until the
# first widget window was mapped. The program shows a widget only after its
# first image is presented, so that is the first frame on screen; the check
# for drawn pixels comes after, so that its screenshots (a tenth of a
# second each) do not count.
start_program() {
  local start id w h x y s listed seen first=""
  start=$(now)
  wine "$exe" >"$work/program.log" 2>&1 &
  pid=$!
  first_frame=""
  local deadline=$(( $(date +%s) + 60 ))
  while [ "$(date +%s)" -lt $deadline ]; do
    kill -0 $pid 2>/dev/null || { failed "Pelmar.exe ended at start"; break; }
    if [ -z "$first_frame" ]; then
      # One listing of the top-level windows, then a look at the widget
      # windows it named: the time is when the listing that first held a
      # mapped one returned, not when the checks after it did.
      listed=$(xwininfo -root -children 2>/dev/null |
        sed -n 's/^ *\(0x[0-9a-f]*\) "Pelmar \([a-z]*\)":.*[0-9]x[0-9].*/\1 \2/p')
      seen=$(since "$start")
      while read -r id s; do
        if [ -n "$id" ] && viewable "$id"; then
          first_frame=$seen first=$s
          break
        fi
      done <<<"$listed"
    fi
    if [ -n "$first_frame" ]; then
      scan
      [ ${#win[@]} -ge ${#sources[@]} ] && break
    fi
    sleep 0.01
  done
  if [ -n "$first" ]; then
    read -r id w h x y <<<"${win[$first]}"
    drawn "$w" "$h" "$x" "$y" || failed "the first window shown, \"Pelmar $first\", shows nothing but one colour"
  fi
}

# ---- Start: the first frame, then all six windows.
start_program
require_windows "$work/program.log" "${sources[@]}"

# ---- Default spots.
sleep 2  # a tick or two, so the screenshot shows readings
# Listed again: the last window can be listed before its first frame gave
# it its size and place.
scan
check_default_spots "${sources[@]}"

# ---- Drawn pixels in every window, on one screenshot kept as an artefact.
shot=$out/desktop.png
check_drawn "$shot" "${sources[@]}"

# ---- The settings window: its place, its picture and its controls.
# Where each control lies comes from the native tool, which draws the same
# image and lists its clickable regions (window pixels at 96 DPI).
cli=${PELMAR_CLI:-$root/build/native/apps/pelmar-cli}
# "id w h x y" of the window titled "Pelmar Settings"; empty when none is
# mapped.
settings_window() {
  local line id geo
  line=$(xwininfo -root -tree 2>/dev/null | grep '"Pelmar Settings":' | head -n 1) || return 0
  read -r id _ <<<"$line"
  viewable "$id" || return 0
  geo=$(grep -o '[0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]*  +-\?[0-9]*+-\?[0-9]*$' <<<"$line") || return 0
  echo "$id $(sed 's/^\([0-9]*\)x\([0-9]*\)+[^ ]*  +\(-\?[0-9]*\)+\(-\?[0-9]*\)$/\1 \2 \3 \4/' <<<"$geo")"
}
wait_settings() {  # seconds
  local i sw_line=""
  for i in $(seq 1 $(($1 * 10))); do
    sw_line=$(settings_window)
    [ -n "$sw_line" ] && break
    sleep 0.1
  done
  echo "$sw_line"
}
# The clickable regions of a page as the tool lists them, one JSON object a
# line, drawn from the running program's configuration.
page_hits() {  # tab
  local cfgfile
  cfgfile=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Pelmar/config.json' 2>/dev/null | head -n 1)
  "$cli" settings --config "${cfgfile:-$work/none.json}" --tab "$1" --out "$work/page$1.png"
}
# "x y": the window pixel at the middle of the region with the id.
hit_centre() {  # hits id
  jq -r --arg id "$2" 'select(.id == $id) | "\((.x0 + .x1) / 2 | floor) \((.y0 + .y1) / 2 | floor)"' <<<"$1" | head -n 1
}
# Escape, then up to five seconds for the window to go (the program may be
# busy redrawing every widget).
escape_closes() {
  xdotool key Escape
  for _ in $(seq 1 50); do
    [ -z "$(settings_window)" ] && return 0
    sleep 0.1
  done
  return 1
}
[ -x "$cli" ] || failed "no native pelmar-cli at $cli (build the native tree or set PELMAR_CLI)"

# ---- A second start signals the first and ends; the first keeps running.
t=$(now)
if ! timeout 30 wine "$exe" >"$work/second.log" 2>&1; then
  failed "the second start did not end by itself within 30 s"
fi
second=$(since "$t")
kill -0 $pid 2>/dev/null || failed "the first instance ended after the second start"
before=${#win[@]}
scan
[ ${#win[@]} -eq "$before" ] || failed "the second start changed the widget windows (${#win[@]}, was $before)"

# The first instance opens its settings window, centred on the work area
# (the whole screen here) as if 640 pixels high, never closer than 8 to
# the top.
read -r sid sw_ sh_ sx sy <<<"$(wait_settings 10)"
read -r rw rh < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
want_x=$(( (rw - 440) / 2 )) want_y=$(( (rh - 640) / 2 ))
[ $want_y -lt 8 ] && want_y=8
if [ -z "${sid:-}" ]; then
  failed "the second start opened no \"Pelmar Settings\" window"
else
  [ "$sx $sy $sw_" = "$want_x $want_y 440" ] ||
    failed "\"Pelmar Settings\" is ${sw_} wide at ($sx, $sy), expected 440 wide at ($want_x, $want_y)"
  # The pointer off the window: the picture shows nothing hovered.
  xdotool mousemove 1 1; sleep 0.5
  import -silent -window root "$work/settings-root.png"
  convert "$work/settings-root.png" -crop "${sw_}x${sh_}+${sx}+${sy}" +repage "$out/settings.png"
  drawn "$sw_" "$sh_" "$sx" "$sy" "$work/settings-root.png" || failed "\"Pelmar Settings\" shows nothing but one colour"

  # The "WIDGET" tab shows another page.
  hits=$(page_hits 0)
  read -r tx ty <<<"$(hit_centre "$hits" "tab:1")"
  xdotool mousemove $((sx + tx)) $((sy + ty)); sleep 0.3
  xdotool click 1; sleep 1
  import -silent -window root "$work/widget-root.png"
  convert "$work/widget-root.png" -crop "${sw_}x${sh_}+${sx}+${sy}" +repage "$work/widget-page.png"
  changed=$(compare -metric AE -fuzz 5% "$out/settings.png" "$work/widget-page.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt $((sw_ * sh_ / 10)) ] 2>/dev/null ||
    failed "a click on the \"WIDGET\" tab changed only ${changed:-no} pixels of the settings window"

  escape_closes || failed "Escape left \"Pelmar Settings\" open"
fi

# ---- Idle: CPU time and resident memory of the program's process.
c0=$(cpu_ticks $pid)
sleep "$idle"
c1=$(cpu_ticks $pid)
cpu=$(cpu_percent $((c1 - c0)) "$idle")
rss=$(rss_mb $pid)

# ---- The mouse, as a user would use it.
# A drag moves the window by the drag (nothing within snapping reach there).
read -r id w h x y <<<"${win[cpu]}"
mouse_drag $((x + w / 2)) $((y + h / 2)) $((x + w / 2 - 700)) $((y + h / 2 + 50))
scan
read -r id w h x2 y2 <<<"${win[cpu]}"
[ "$x2 $y2" = "$((x - 700)) $((y + 50))" ] ||
  failed "a drag by (-700, 50) took \"Pelmar cpu\" from ($x, $y) to ($x2, $y2)"

# A drop 4 pixels off another widget's left edge and 5 below its bottom
# plus the gap of 10 snaps to both.
read -r gid gw gh gx gy <<<"${win[geo]}"
want="$gx $((gy + gh + 10))"
mouse_drag $((x2 + w / 2)) $((y2 + h / 2)) $((gx + 4 + w / 2)) $((gy + gh + 15 + h / 2))
scan
read -r id w h x3 y3 <<<"${win[cpu]}"
[ "$x3 $y3" = "$want" ] || failed "a drop near the map's corner left \"Pelmar cpu\" at ($x3, $y3), expected ($want)"

# A right-click opens a pop-up menu; from the bottom, the seventh item is
# "Edit mode".
read -r id w h x y <<<"${win[clock]}"
menu=$(open_menu clock)
if [ -z "$menu" ]; then
  failed "a right-click on \"Pelmar clock\" opened no menu window"
else
  import -silent -window root "$out/menu.png"
  xdotool key Up Up Up Up Up Up Up Return
  sleep 1.5
  import -silent -window root "$out/edit-mode.png"
  convert "$out/edit-mode.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/edit.png"
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$work/plain.png"
  # The clock's seconds change anyway; the overlay's dashes and grips
  # change much more of it.
  changed=$(compare -metric AE -fuzz 10% "$work/plain.png" "$work/edit.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt $((w * h / 20)) ] 2>/dev/null ||
    failed "\"Edit mode\" from the menu changed only ${changed:-no} pixels of the clock"
  # Out of edit mode again, the same way.
  xdotool mousemove $((x + w / 2)) $((y + h / 2)); sleep 0.3
  xdotool click 3; sleep 1
  xdotool key Up Up Up Up Up Up Up Return
  sleep 1
fi
scan

# ---- A third start opens the settings window again, on the page it was
# closed at; on "LOOK", a drag of the "Size" slider from its knob (scale 1)
# to three quarters of its track sets the widgets' scale to
# 0.6 + 0.75 x 1.4 = 1.65.
timeout 30 wine "$exe" >"$work/third.log" 2>&1 || failed "the third start did not end by itself within 30 s"
read -r sid sw_ sh_ sx sy <<<"$(wait_settings 10)"
want_scale=""
if [ -z "${sid:-}" ]; then
  failed "the third start opened no \"Pelmar Settings\" window"
else
  hits=$(page_hits 0)
  read -r tx ty <<<"$(hit_centre "$hits" "tab:0")"
  xdotool mousemove $((sx + tx)) $((sy + ty)); sleep 0.3
  xdotool click 1; sleep 1
  read -r _ ky <<<"$(hit_centre "$hits" "s:scale")"
  read -r kx tx < <(jq -r 'select(.id == "s:scale") | "\(.t0 + (.t1 - .t0) * 0.4 / 1.4 | round) \(.t0 + (.t1 - .t0) * 0.75 | round)"' <<<"$hits" | head -n 1)
  mouse_drag $((sx + kx)) $((sy + ky)) $((sx + tx)) $((sy + ky))
  want_scale=1.65
  escape_closes || failed "Escape left \"Pelmar Settings\" open after the slider drag"
fi
scan  # the widgets took the new size

# ---- Session end: the configuration is saved with every piece placed
# where its window stands.
wineboot --end-session >/dev/null 2>&1 || true
cfg=""
for _ in $(seq 1 200); do
  cfg=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Pelmar/config.json' 2>/dev/null | head -n 1)
  [ -n "$cfg" ] && break
  sleep 0.1
done
if [ -z "$cfg" ]; then
  failed "no config.json after the session ended"
else
  cp "$cfg" "$out/config.json"
  if [ -n "$want_scale" ]; then
    got=$(jq -r '.scale' "$cfg")
    awk -v g="$got" -v w="$want_scale" 'BEGIN { exit !(g - w < 0.001 && w - g < 0.001) }' ||
      failed "config.json has scale $got after the \"Size\" slider drag, expected $want_scale"
  fi
  for s in "${sources[@]}"; do
    read -r id w h x y <<<"${win[$s]}"
    got=$(jq -r --arg s "$s" '[.pieces[] | select(.source == $s)] | first | "\(.placed) \(.x) \(.y)"' "$cfg")
    [ "$got" = "true $x $y" ] || failed "config.json has \"$s\" as placed/x/y \"$got\", its window stands at ($x, $y)"
  done
fi

# ---- A later start, with the program's files in the system's cache: the
# first frame again, from the saved configuration (with the dragged piece).
cold_frame=$first_frame
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
# A new Wine session, started before the clock as the first one was.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wine cmd /c exit >/dev/null 2>&1 || true
start_wine_desktop
start_program
warm_frame=${first_frame:-none}
wineserver -k 2>/dev/null || true

echo "wine desktop: Wine and its desktop started in $wine_start s; first frame $cold_frame s after the first start in the new prefix, $warm_frame s after a later start"
echo "wine desktop: the second start ended in $second s"
echo "wine desktop: idle ${idle} s: CPU $cpu % of one core, resident memory $rss MB"
awk -v c="$cpu" 'BEGIN { exit !(c > 1) }' && echo "wine desktop: warning: idle CPU above 1 %"
awk -v f="${cold_frame:-99}" 'BEGIN { exit !(f > 1) }' && echo "wine desktop: warning: first frame later than 1 s"
awk -v r="$rss" 'BEGIN { exit !(r > 60) }' && echo "wine desktop: warning: resident memory above 60 MB"
echo "wine desktop: screenshot $shot"
[ $fail -eq 0 ] && echo "wine desktop: six widgets at their default spots; the second start, the settings window, the drag, the snap, the menu and the session end behave"
exit $fail
