# Reading and driving the program's windows on an X display, for the
# desktop tests (sourced). Needs xwininfo, xdotool and ImageMagick.

now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# name -> "id w h x y" of every window titled "Pelmar <source>".
declare -A win
scan() {
  win=()
  local line id name geo w h x y
  while read -r line; do
    id=${line%% *}
    name=$(sed -n 's/^[^"]*"Pelmar \([a-z]*\)".*/\1/p' <<<"$line")
    geo=$(grep -o '[0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]*  +-\?[0-9]*+-\?[0-9]*$' <<<"$line") || continue
    # "WxH+relX+relY  +absX+absY": size and the absolute position.
    read -r w h x y < <(sed 's/^\([0-9]*\)x\([0-9]*\)+[^ ]*  +\(-\?[0-9]*\)+\(-\?[0-9]*\)$/\1 \2 \3 \4/' <<<"$geo")
    [ -n "$name" ] && win[$name]="$id $w $h $x $y"
  done < <(xwininfo -root -tree 2>/dev/null | grep '"Pelmar [a-z]*":')
}

# Whether the screen inside the rectangle holds more than one colour.
drawn() {  # w h x y [screenshot]
  local colours
  if [ -n "${5:-}" ]; then
    colours=$(convert "$5" -crop "$1x$2+$3+$4" +repage -format %k info:)
  else
    colours=$(import -silent -window root -crop "$1x$2+$3+$4" +repage -format %k info: 2>/dev/null || echo 0)
  fi
  [ "${colours:-0}" -gt 1 ]
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Ends the test, showing the program's log, unless `scan` found a window
# for every source.
require_windows() {  # log source...
  local log=$1 s
  shift
  for s in "$@"; do
    [ -n "${win[$s]:-}" ] || failed "no window \"Pelmar $s\""
  done
  [ $fail -eq 0 ] || { cat "$log" >&2; exit 1; }
}

# Takes a screenshot and checks that the window of every source is mapped
# and shows more than one colour in it.
check_drawn() {  # screenshot source...
  local shot=$1 s id w h x y
  shift
  import -silent -window root "$shot"
  for s in "$@"; do
    read -r id w h x y <<<"${win[$s]}"
    viewable "$id" || failed "\"Pelmar $s\" is not mapped"
    drawn "$w" "$h" "$x" "$y" "$shot" || failed "\"Pelmar $s\" shows nothing but one colour"
  done
}

# The default spots: columns from the top-right corner of the work area
# (here the whole screen), margin 24 and gap 10 at 96 DPI and scale 1; a
# piece that would cross the bottom margin starts a new column left of the
# widest piece so far. Calls `failed` for each window elsewhere.
check_default_spots() {  # source names in configuration order
  local sw sh right y=24 colw=0 s id w h x yy
  read -r sw sh < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  right=$((sw - 24))
  for s in "$@"; do
    read -r id w h x yy <<<"${win[$s]}"
    if [ $((y + h)) -gt $((sh - 24)) ] && [ $y -gt 24 ]; then
      y=24 right=$((right - 10 - colw)) colw=0
    fi
    [ "$w" -gt $colw ] && colw=$w
    if [ "$x" -ne $((right - w)) ] || [ "$yy" -ne $y ]; then
      failed "\"Pelmar $s\" at ($x, $yy), expected ($((right - w)), $y)"
    fi
    y=$((y + h + 10))
  done
}

# Presses at (x1, y1), moves to (x2, y2) in small steps, releases.
mouse_drag() {
  local i
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(( $1 + ($3 - $1) * i / 10 )) $(( $2 + ($4 - $2) * i / 10 ))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1; sleep 0.5
}

# The mapped windows at the top of the X tree, one id a line.
shown_toplevels() {
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
    if viewable "$id"; then echo "$id"; fi
  done | sort
}

# The first top-level window mapped since `before` (a shown_toplevels
# list), waiting up to five seconds; empty when none appeared.
new_toplevel() {  # before
  local shown=""
  for _ in $(seq 1 50); do
    shown=$(comm -13 <(echo "$1") <(shown_toplevels) | head -n 1)
    [ -n "$shown" ] && break
    sleep 0.1
  done
  echo "$shown"
}

# Right-clicks the middle of the source's window and echoes the menu
# window that opened; empty when none did.
open_menu() {  # source
  local id w h x y before
  before=$(shown_toplevels)
  read -r id w h x y <<<"${win[$1]}"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)); sleep 0.3
  xdotool click 3
  new_toplevel "$before"
}

# CPU time of a process in clock ticks: user plus system.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# CPU time of a process's living threads in nanoseconds, from the
# scheduler's own account: clock ticks are too coarse for a program that
# uses a tenth of a second a minute.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d\n", ns }'; }
# CPU per cent of one core for `ticks` used over `seconds`.
cpu_percent() { awk -v d="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", d / hz / s * 100 }'; }
# Resident memory in MB.
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
