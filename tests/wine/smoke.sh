#!/usr/bin/env bash
# The Windows build under Wine: pelmar-cli.exe must write the same bytes as
# the native pelmar-cli for every configuration fixture.
#   tests/wine/smoke.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
native="$1/apps/pelmar-cli"
windows="$2/apps/pelmar-cli.exe"
wine_run="$root/scripts/lib/wine-run"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail=0
check() {  # name, then the arguments after the command, with OUT standing for the output file
  local name=$1; shift
  local nargs=() wargs=()
  for a in "$@"; do
    nargs+=("${a//OUT/$work/native.out}")
    wargs+=("${a//OUT/$work/windows.out}")
  done
  "$native" "${nargs[@]}" > "$work/native.stdout"
  "$wine_run" "$windows" "${wargs[@]}" > "$work/windows.stdout"
  if ! cmp -s "$work/native.out" "$work/windows.out" 2>/dev/null && [ -e "$work/native.out" ]; then
    echo "wine smoke: $name: pelmar-cli.exe wrote different bytes" >&2
    diff <(head -c 2000 "$work/native.out") <(head -c 2000 "$work/windows.out") >&2 || true
    fail=1
  fi
  if ! cmp -s "$work/native.stdout" "$work/windows.stdout"; then
    echo "wine smoke: $name: pelmar-cli.exe printed something else" >&2
    diff "$work/native.stdout" "$work/windows.stdout" >&2 || true
    fail=1
  fi
  rm -f "$work/native.out" "$work/windows.out"
}

data="$root/tests/data/config"
check "config of a missing file" config "$work/missing.json" OUT
for f in "$data"/*.in.json; do
  check "config $(basename "$f")" config "$f" OUT
done
check "pieces" pieces "$data/pieces.in.json"
check "pieces at 144 dpi" pieces "$data/pieces.in.json" --dpi 144

# The round trip itself: the saved file read back and saved again.
"$wine_run" "$windows" config "$data/repair.in.json" "$work/a.json"
"$wine_run" "$windows" config "$work/a.json" "$work/b.json"
"$native" config "$work/a.json" "$work/c.json"
cmp -s "$work/b.json" "$work/c.json" || { echo "wine smoke: round trip differs" >&2; fail=1; }

[ $fail -eq 0 ] && echo "wine smoke: pelmar-cli.exe matches the native build"
exit $fail
