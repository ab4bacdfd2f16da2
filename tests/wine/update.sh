#!/usr/bin/env bash
# The self-update of the desktop program under Wine, end to end, against a
# local HTTPS server:
#   tests/wine/update.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR [ARTEFACT_DIR]
# The server's certificate authority is made in the test's temporary folder
# and trusted only by the test's own Wine prefix. The newer build is the
# built Pelmar.exe with its version marker raised; the feed is signed with
# a key made by the native pelmar-cli and trusted through "update_keys".
# The running older build is told to check through its right-click menu
# ("Check for updates…") and to install through the settings window's
# "Install & restart". First the server hands out a tampered build: the
# download must end in the state "error" with the checksum text, leave no
# ".download" file and keep the old build running. Then the real one: the
# program swaps itself, the new build starts with "--after-update", the old
# process ends, "Pelmar.exe.old" disappears and the new build logs
# "Updated to " and its version. Runs on the X display in $DISPLAY.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
built=$(cd "$1/apps" && pwd)/Pelmar.exe
cli=$(cd "$2/apps" && pwd)/pelmar-cli
out=${3:-$root/build/wine-update}
base=${PELMAR_WINEPREFIX:-$HOME/.cache/pelmar/wine}

[ -f "$built" ] || { echo "wine update: $built is not built" >&2; exit 1; }
[ -x "$cli" ] || { echo "wine update: no native pelmar-cli at $cli" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "wine update: needs an X display (run it under xvfb-run)" >&2; exit 1; }
[ -f "$base/system.reg" ] || { echo "wine update: no Wine prefix at $base; run scripts/setup" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true  # only this run's prefix
  rm -rf "$work"
}
trap cleanup EXIT

fail=0
failed() { echo "wine update: $*" >&2; fail=1; }

# ---- The two builds: the built one, and a copy whose marker names a
# newer version (the marker is read at run time, so nothing else differs).
old_version=$(grep -ao 'PELMARVER:[^:]*:END' "$built" | head -n 1 | sed 's/^PELMARVER:\(.*\):END$/\1/')
[ -n "$old_version" ] || { echo "wine update: no version marker in $built" >&2; exit 1; }
mkdir -p "$work/www/pelmar"
new_version=$(python3 - "$built" "$work/www/pelmar/Pelmar-new.exe" "$old_version" <<'PY'
import re, sys
src, dst, old = sys.argv[1:4]
data = open(src, "rb").read()
# The same length, so that the file's layout stays as it is: the last
# number raised by one, or every digit a 9 when that would add a digit.
m = re.match(r"^(.*?)(\d+)$", old)
new = m.group(1) + str(int(m.group(2)) + 1) if m and len(str(int(m.group(2)) + 1)) == len(m.group(2)) else re.sub(r"\d", "9", old)
marker = b"PELMARVER:" + old.encode() + b":END"
assert data.count(marker) == 1 and new != old, "cannot raise the version marker"
open(dst, "wb").write(data.replace(marker, b"PELMARVER:" + new.encode() + b":END"))
print(new)
PY
)
cp "$work/www/pelmar/Pelmar-new.exe" "$work/new.exe"
# The tampered build: one byte changed, the size kept.
python3 - "$work/new.exe" "$work/tampered.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 0xFF
open(sys.argv[2], "wb").write(bytes(data))
PY

# ---- The certificate authority and the server's certificate for 127.0.0.1.
ossl() { openssl "$@" >/dev/null 2>&1; }
ossl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Pelmar update test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$work/ca.key" -out "$work/ca.pem"
openssl x509 -in "$work/ca.pem" -outform DER -out "$work/ca.der"
ossl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$work/server.key" -out "$work/server.csr"
# Wine's host-name check reads only the DNS names of the alternative names,
# so the address is listed as a DNS name as well as an IP address.
printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' >"$work/server.ext"
ossl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
  -extfile "$work/server.ext" -out "$work/server.pem"

python3 "$root/tests/wine/update_server.py" "$work/www" "$work/server.pem" "$work/server.key" "$work/port" \
  2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "wine update: the HTTPS server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
site="https://127.0.0.1:$(cat "$work/port")"

# ---- The signing key and the signed feed.
pub=$("$cli" keygen test-release "$work/test.key" | awk '$1 == "test-release" { print $2 }')
[ -n "$pub" ] || { echo "wine update: pelmar-cli keygen printed no key line" >&2; exit 1; }
notes="A newer build for the update test."
"$cli" sign --key "$work/test.key" --exe "$work/new.exe" --version "$new_version" \
  --url "$site/pelmar/Pelmar-new.exe" --notes "$notes" --published "$(date -u +%F)" --out "$work/www/pelmar/latest.json" >/dev/null

# ---- The prefix: a copy of the set-up one that trusts the test's authority,
# the older build in a folder of its own, and its configuration.
cp -a "$base" "$WINEPREFIX"
find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -path '*/AppData/*/Pelmar' -exec rm -rf {} +
wine cmd /c exit >/dev/null 2>&1 || true
wine explorer.exe /desktop >/dev/null 2>&1 &
x86_64-w64-mingw32-gcc -municode -O2 -o "$work/trust_ca.exe" "$root/tests/wine/trust_ca.c" -lcrypt32
wine "$work/trust_ca.exe" "$work/ca.der" || { echo "wine update: the prefix refused the test's authority" >&2; exit 1; }

install_dir=$WINEPREFIX/drive_c/Pelmar
mkdir -p "$install_dir"
cp "$built" "$install_dir/Pelmar.exe"
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
mkdir -p "$user_dir/AppData/Roaming/Pelmar"
cfg=$user_dir/AppData/Roaming/Pelmar/config.json
printf '{\n  "update_feed": "%s",\n  "update_keys": ["%s"]\n}\n' "$site/pelmar/latest.json" "$pub" >"$cfg"

# ---- Helpers: the program's log, its windows, the settings window's controls.
log=$work/program.log
# Waits until the log holds the text for the n-th time (default once).
wait_log() {  # text seconds [n]
  local i
  for i in $(seq 1 $(($2 * 10))); do
    [ "$(grep -cF -- "$1" "$log" 2>/dev/null || true)" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  return 1
}
# "id w h x y" of the mapped window with the title; empty when none.
window_of() {  # title
  local line id geo
  line=$(xwininfo -root -tree 2>/dev/null | grep "\"$1\":" | head -n 1 | sed 's/^ *//') || return 0
  id=${line%% *}
  xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
  geo=$(grep -o '[0-9]*x[0-9]*+-\?[0-9]*+-\?[0-9]*  +-\?[0-9]*+-\?[0-9]*$' <<<"$line") || return 0
  echo "$id $(sed 's/^\([0-9]*\)x\([0-9]*\)+[^ ]*  +\(-\?[0-9]*\)+\(-\?[0-9]*\)$/\1 \2 \3 \4/' <<<"$geo")"
}
wait_window() {  # title seconds
  local i line=""
  for i in $(seq 1 $(($2 * 10))); do
    line=$(window_of "$1")
    [ -n "$line" ] && break
    sleep 0.1
  done
  echo "$line"
}
# The right-click menu's "Check for updates…": third from the bottom
# (above "Reset layout" and "Exit"), which sends "updmenu".
check_from_menu() {
  local id w h x y
  read -r id w h x y <<<"$(wait_window "Pelmar clock" 30)"
  [ -n "${id:-}" ] || { failed "no \"Pelmar clock\" widget to right-click"; return 1; }
  xdotool mousemove $((x + w / 2)) $((y + h / 2)); sleep 0.3
  xdotool click 3; sleep 1
  xdotool key Up Up Up Return
}
# Clicks "Install & restart" on the settings window's updates page, found
# where the native tool draws it for the state "available".
click_install() {
  local sid sw sh sx sy tx ty
  read -r sid sw sh sx sy <<<"$(wait_window "Pelmar Settings" 10)"
  [ -n "${sid:-}" ] || { failed "no \"Pelmar Settings\" window after \"Check for updates…\""; return 1; }
  read -r tx ty <<<"$("$cli" settings --config "$cfg" --tab 4 --version "$old_version" --upd-state available \
    --upd-msg "Version $new_version is available." --upd-notes "$notes" --out "$work/updates.png" |
    jq -r 'select(.id == "updinstall") | "\((.x0 + .x1) / 2 | floor) \((.y0 + .y1) / 2 | floor)"' | head -n 1)"
  [ -n "${tx:-}" ] || { failed "the updates page lists no \"updinstall\" control"; return 1; }
  import -silent -window root -crop "${sw}x${sh}+${sx}+${sy}" +repage "$out/updates-$1.png" 2>/dev/null || true
  xdotool mousemove $((sx + tx)) $((sy + ty)); sleep 0.3
  xdotool click 1
}

# ---- The older build starts.
wine 'C:\Pelmar\Pelmar.exe' >"$log" 2>&1 &
pid=$!
[ -n "$(wait_window "Pelmar clock" 60)" ] || failed "the older build showed no widget within a minute"

# ---- A tampered download: refused, nothing left, the old build runs on.
cp "$work/tampered.exe" "$work/www/pelmar/Pelmar-new.exe"
check_from_menu
wait_log "update: available: Version $new_version is available." 30 || failed "the check found no offer"
click_install tampered
want="update: error: download doesn't match the signed checksum"
wait_log "$want" 60 || failed "a tampered download did not end in \"$want\""
sleep 0.5
ls "$install_dir" | grep -q '\.download' && failed "a .download file was left after the tampered download"
kill -0 $pid 2>/dev/null || failed "the older build ended after the tampered download"
cmp -s "$built" "$install_dir/Pelmar.exe" || failed "the tampered download changed Pelmar.exe"

# ---- The real build: swapped in, restarted, the old one cleaned up.
cp "$work/new.exe" "$work/www/pelmar/Pelmar-new.exe"
check_from_menu
wait_log "update: available: Version $new_version is available." 30 2 || failed "the second check found no offer"
click_install real
wait_log "update: installing" 60 || failed "the verified download did not reach \"installing\""
for _ in $(seq 1 150); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && failed "the older build's process did not end after the swap"
cmp -s "$work/new.exe" "$install_dir/Pelmar.exe" || failed "Pelmar.exe is not the new build after the swap"
pgrep -af -- '--after-update' >/dev/null || pgrep -af 'Pelmar.exe' >/dev/null ||
  failed "no Pelmar.exe runs after the swap"
for _ in $(seq 1 100); do [ -e "$install_dir/Pelmar.exe.old" ] || break; sleep 0.1; done
[ -e "$install_dir/Pelmar.exe.old" ] && failed "Pelmar.exe.old is still there"
wait_log "update: Updated to $new_version." 30 || failed "the new build did not report \"Updated to $new_version.\""
grep -q "\"update_installed\": \"$new_version\"" "$cfg" || failed "update_installed is not $new_version"

cp "$log" "$out/program.log"
if [ $fail -ne 0 ]; then
  echo "--- program log" >&2; cat "$log" >&2
  echo "--- server log" >&2; cat "$work/server.log" >&2
  exit 1
fi
echo "wine update: $old_version checked, refused a tampered build, installed $new_version, restarted and cleaned up"
