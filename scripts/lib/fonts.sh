#!/usr/bin/env bash
# Installs the bundled font faces and checks that every face Pelmar uses is
# present. The npm packages (exact versions in assets/fonts/package-lock.json)
# go to assets/fonts/node_modules, reinstalled only when it is missing or the
# lock file changed. B612 and Inter come from Debian (fonts-b612, fonts-inter).
# assets/fonts/FONTS.md lists the same files.
set -euo pipefail
# shellcheck source=scripts/lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

FONTS_DIR=$PELMAR_ROOT/assets/fonts
NPM_FONTS=$FONTS_DIR/node_modules/@expo-google-fonts
STAMP=$FONTS_DIR/node_modules/.pelmar-lock

REQUIRED_FONTS=(
  "$NPM_FONTS/electrolize/Electrolize_400Regular.ttf"
  "$NPM_FONTS/vt323/400Regular/VT323_400Regular.ttf"
  "$NPM_FONTS/saira-stencil-one/400Regular/SairaStencilOne_400Regular.ttf"
  "$NPM_FONTS/barlow-condensed/600SemiBold/BarlowCondensed_600SemiBold.ttf"
  "$NPM_FONTS/barlow-condensed/700Bold/BarlowCondensed_700Bold.ttf"
  "$NPM_FONTS/ibm-plex-mono/400Regular/IBMPlexMono_400Regular.ttf"
  "$NPM_FONTS/audiowide/400Regular/Audiowide_400Regular.ttf"
  /usr/share/fonts/opentype/b612/B612-Regular.otf
  /usr/share/fonts/opentype/b612/B612-Bold.otf
  /usr/share/fonts/opentype/inter/Inter-Regular.otf
  /usr/share/fonts/opentype/inter/Inter-Medium.otf
)

[ -f "$FONTS_DIR/package.json" ] || die "missing $FONTS_DIR/package.json"
[ -f "$FONTS_DIR/package-lock.json" ] || die "missing $FONTS_DIR/package-lock.json"

npm_fonts_complete() {
  local f
  for f in "${REQUIRED_FONTS[@]}"; do
    case "$f" in "$NPM_FONTS"/*) [ -s "$f" ] || return 1 ;; esac
  done
}

lock_hash=$(sha256_of "$FONTS_DIR/package.json" "$FONTS_DIR/package-lock.json")
if [ ! -f "$STAMP" ] || [ "$(cat "$STAMP")" != "$lock_hash" ] || ! npm_fonts_complete; then
  command -v npm >/dev/null || die "npm not found (packages nodejs, npm)"
  say "installing font packages from assets/fonts/package-lock.json"
  mkdir -p "$PELMAR_CACHE/logs"
  log=$PELMAR_CACHE/logs/npm-fonts.log
  : >"$log"
  (cd "$FONTS_DIR" &&
    run_logged "$log" npm ci --no-audit --no-fund --no-update-notifier --loglevel=error)
  printf '%s\n' "$lock_hash" >"$STAMP"
fi

missing=()
for f in "${REQUIRED_FONTS[@]}"; do
  [ -s "$f" ] || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
  printf 'setup: error: font files missing:\n' >&2
  printf '    %s\n' "${missing[@]}" >&2
  printf 'setup: the ones under node_modules should come from the packages pinned in\n' >&2
  printf 'setup: assets/fonts/package-lock.json, the others from the Debian packages\n' >&2
  printf 'setup: fonts-b612 and fonts-inter (see assets/fonts/FONTS.md).\n' >&2
  exit 1
fi
