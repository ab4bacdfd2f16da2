#!/usr/bin/env bash
# Pelmar's Linux program beside conky on the same virtual X display, with
# comparable content (a clock, processor, memory, network and drive
# readings with their graphs, one update a second), for 60 seconds; prints
# each process's CPU time and resident memory, and keeps a screenshot:
#   bench/linux_vs_conky.sh [NATIVE_BUILD_DIR] [SECONDS] [WARM_UP_SECONDS]
# Pelmar runs twice: in its default look (glow and drop shadow under every
# piece) and in the plain one ("minimal", no shadow), whose flat text and
# lines are what conky draws. All start before the clock, which runs after
# a warm-up (65 seconds unless told): the measured minute is steady state.
# The warm-up covers a minute because Pelmar keeps the clock's seconds row
# as one picture a second once drawn, so its first minute draws more than
# any later one.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
seconds=${2:-60}
warm=${3:-65}
prog=$build/apps/pelmar/pelmar
[ -x "$prog" ] || { echo "linux vs conky: $prog is not built" >&2; exit 1; }
command -v conky >/dev/null || { echo "linux vs conky: conky is not installed (scripts/setup)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The interface of the default route, else the first that is not loopback.
iface=$(awk '$2 == "00000000" { print $1; exit }' /proc/net/route)
[ -n "$iface" ] || iface=$(ls /sys/class/net | grep -vx lo | head -n 1)

cat >"$work/conky.conf" <<CONF
conky.config = {
  out_to_x = true, out_to_console = false,
  own_window = true, own_window_type = 'normal', own_window_argb_visual = true, own_window_argb_value = 200,
  own_window_hints = 'undecorated,below,skip_taskbar,skip_pager',
  double_buffer = true, update_interval = 1, background = false,
  alignment = 'top_left', gap_x = 24, gap_y = 24, minimum_width = 300,
  use_xft = true, font = 'Inter:size=10', default_color = 'white',
}
conky.text = [[
\${font Inter:size=28}\${time %H:%M:%S}\${font}
\${time %A, %d %B %Y}
CPU \${cpu cpu0}%
\${cpugraph cpu0 40,300}
Memory \$mem / \$memmax
\${memgraph 40,300}
Network down \${downspeed $iface}  up \${upspeed $iface}
\${downspeedgraph $iface 40,300}
\${upspeedgraph $iface 40,300}
Drive / \${fs_used /} / \${fs_size /}
\${fs_bar 8,300 /}
\${diskiograph 40,300}
]]
CONF

# One home per Pelmar, each with its own configuration and instance socket.
for look in default plain; do
  mkdir -p "$work/$look/config/Pelmar" "$work/$look/cache" "$work/$look/run"
  chmod 700 "$work/$look/run"
done
cat >"$work/default/config/Pelmar/config.json" <<'JSON'
{"pieces": [{"id": 1, "source": "clock"}, {"id": 2, "source": "cpu"}, {"id": 3, "source": "ram"},
            {"id": 4, "source": "net"}, {"id": 5, "source": "disk"}], "next_id": 6}
JSON
# The plain look stands in a column of its own in the middle of the screen.
cat >"$work/plain/config/Pelmar/config.json" <<'JSON'
{"style": "minimal", "shadow": 0,
 "pieces": [{"id": 1, "source": "clock", "x": 800, "y": 40, "placed": true},
            {"id": 2, "source": "cpu", "x": 800, "y": 200, "placed": true},
            {"id": 3, "source": "ram", "x": 800, "y": 360, "placed": true},
            {"id": 4, "source": "net", "x": 800, "y": 520, "placed": true},
            {"id": 5, "source": "disk", "x": 800, "y": 680, "placed": true}], "next_id": 6}
JSON

xvfb-run -a -s '-screen 0 1920x1080x24' bash -c '
  . "$1/tests/lib/xwindows.sh"
  prog=$2 work=$3 seconds=$4 shot=$5 warm=$6
  start_pelmar() {
    local home=$work/$1
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run \
      "$prog" >/dev/null 2>&1 &
  }
  start_pelmar default
  pelmar=$!
  start_pelmar plain
  plain=$!
  conky -q -c "$work/conky.conf" >/dev/null 2>&1 &
  conky=$!
  sleep "$warm"  # all started, and past their first minute
  p0=$(cpu_ns $pelmar) q0=$(cpu_ns $plain) k0=$(cpu_ns $conky)
  sleep "$seconds"
  p1=$(cpu_ns $pelmar) q1=$(cpu_ns $plain) k1=$(cpu_ns $conky)
  import -silent -window root "$shot" 2>/dev/null || true
  report() {
    awk -v n="$1" -v d="$2" -v s="$seconds" -v m="$3" \
      "BEGIN { printf \"%-15s CPU %7.3f %% of one core over %s s, resident memory %6s MB\\n\", n, d / 1e9 / s * 100, s, m }"
  }
  report pelmar $((p1 - p0)) "$(rss_mb $pelmar)"
  report "pelmar (plain)" $((q1 - q0)) "$(rss_mb $plain)"
  report conky $((k1 - k0)) "$(rss_mb $conky)"
  awk -v p=$((p1 - p0)) -v q=$((q1 - q0)) -v k=$((k1 - k0)) \
    "BEGIN { if (k > 0) printf \"CPU time against conky: %.2f in the default look, %.2f in the plain one\\n\", p / k, q / k }"
  kill $pelmar $plain $conky 2>/dev/null || true
  wait 2>/dev/null || true' bash "$root" "$prog" "$work" "$seconds" "$root/build/linux-vs-conky.png" "$warm"
echo "linux vs conky: screenshot $root/build/linux-vs-conky.png"
