# shellcheck shell=bash disable=SC2034  # the variables are for the scripts sourcing this
# Shared helpers for scripts/setup and the scripts in scripts/lib/.
# Source this file; it expects `set -euo pipefail` in the caller.

# The checkout this script belongs to.
PELMAR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# Outside the checkout: logs, the Wine prefix and (unless PELMAR_DEPS says
# otherwise) the Windows libraries. cmake/mingw-w64.cmake and
# scripts/lib/wine-run use the same defaults and variables.
PELMAR_CACHE="$HOME/.cache/pelmar"
PELMAR_DEPS="${PELMAR_DEPS:-$PELMAR_CACHE/deps}"
PELMAR_WIN64_PREFIX="$PELMAR_DEPS/win64"
PELMAR_WINEPREFIX="${PELMAR_WINEPREFIX:-$PELMAR_CACHE/wine}"
PELMAR_MINGW_TRIPLE=x86_64-w64-mingw32
export PELMAR_DEPS PELMAR_WINEPREFIX

# Progress goes to stderr, one line per step that actually does something.
say() { printf 'setup: %s\n' "$*" >&2; }

die() {
  printf 'setup: error: %s\n' "$*" >&2
  exit 1
}

# run_logged LOG CMD...: run CMD with all output appended to LOG; on failure
# show the end of the log and stop.
run_logged() {
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    printf 'setup: error: command failed: %s\n' "$*" >&2
    printf 'setup: last lines of %s:\n' "$log" >&2
    tail -n 40 "$log" | sed 's/^/    /' >&2
    exit 1
  fi
}

# Version of an installed Debian package, empty when it is not installed.
deb_version() {
  { dpkg-query -W -f='${db:Status-Status} ${Version}\n' "$1" 2>/dev/null || true; } |
    awk '$1 == "installed" { print $2 }'
}

# Source package version behind an installed binary package
# (e.g. libfreetype-dev -> 2.12.1+dfsg-5+deb12u4).
deb_source_version() {
  { dpkg-query -W -f='${db:Status-Status} ${source:Version}\n' "$1" 2>/dev/null || true; } |
    awk '$1 == "installed" { print $2 }'
}

# Short digest of the contents of the given files.
sha256_of() { cat "$@" | sha256sum | cut -c1-16; }
