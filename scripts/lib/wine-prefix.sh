#!/usr/bin/env bash
# Creates (or updates after a Wine upgrade) the Wine prefix that the smoke
# tests use, so that they do not pay Wine's first-start cost (~10 s).
set -euo pipefail
# shellcheck source=scripts/lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

export WINEPREFIX="$PELMAR_WINEPREFIX"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

command -v wine >/dev/null || die "wine not found (packages wine, wine64)"
command -v xvfb-run >/dev/null || die "xvfb-run not found (package xvfb)"

version=$(wine --version 2>/dev/null) || die "'wine --version' failed"
stamp="$WINEPREFIX/.pelmar-prefix"
if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi

mkdir -p "$PELMAR_CACHE/logs"
log=$PELMAR_CACHE/logs/wineboot.log
: >"$log"
if [ -f "$WINEPREFIX/system.reg" ]; then
  say "updating the Wine prefix $WINEPREFIX for $version"
  mode=-u
else
  say "creating the Wine prefix $WINEPREFIX ($version)"
  mode=-i
fi
mkdir -p "$(dirname "$WINEPREFIX")"
# Under Xvfb so that nothing needs the caller's display; wait for the
# wineserver so the prefix is complete before the display goes away.
run_logged "$log" timeout 300 xvfb-run -a sh -c "wineboot $mode && wineserver -w"
[ -f "$WINEPREFIX/system.reg" ] || die "wineboot left no prefix in $WINEPREFIX (see $log)"
printf '%s\n' "$version" >"$stamp"
