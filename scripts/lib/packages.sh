#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging Pelmar
# need; does nothing (and prints nothing) when all of them are installed.
set -euo pipefail
# shellcheck source=scripts/lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PACKAGES=(
  # native build
  build-essential g++ cmake ninja-build pkg-config git
  # Windows cross toolchain
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  # building the Windows libraries from Debian's source packages
  dpkg-dev autoconf automake libtool xz-utils debian-archive-keyring
  # running the .exe files: Wine on a virtual X display, screenshots; the
  # desktop test reads windows (xwininfo) and the saved configuration (jq)
  wine wine64 fonts-wine xvfb xauth imagemagick x11-utils xdotool jq
  # X libraries that Wine loads at run time (only recommended by libwine)
  libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1 libxfixes3 libxxf86vm1
  # libraries of the native build
  libfreetype-dev libsodium-dev libmaxminddb-dev nlohmann-json3-dev libcurl4-openssl-dev zlib1g-dev
  # the native Linux program: Xlib with shared memory, shapes and RandR
  libx11-dev libxext-dev libxrandr-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the fuzz targets (scripts/fuzz): clang with libFuzzer and its sanitizer runtimes
  clang libfuzzer-14-dev libclang-rt-14-dev
  # benchmark-only: the canvas and text benchmarks compare against Cairo;
  # the Linux program is measured beside conky on the same display
  libcairo2-dev conky-all
  # the tests' own HTTPS server
  libssl-dev
  # keys, certificates; the update test's HTTPS server (tests/wine/update.sh)
  openssl ca-certificates python3
  # fonts
  fonts-b612 fonts-inter
)

# Node may come from elsewhere (e.g. NodeSource, which bundles npm): only
# ask Debian for what is absent.
command -v node >/dev/null || PACKAGES+=(nodejs)
command -v npm >/dev/null || PACKAGES+=(npm)

installed=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$1 == "installed" { print $2 }' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    SUDO=(sudo -n)
  else
    die "missing Debian packages (run setup as root, or install them): ${missing[*]}"
  fi
fi

say "installing Debian packages: ${missing[*]}"
mkdir -p "$PELMAR_CACHE/logs"
log=$PELMAR_CACHE/logs/apt-install.log
: >"$log"
APT=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=900)

# apt-get update waits for the dpkg lock but not for the lists lock that a
# concurrent apt-get update holds: retry for a while.
for attempt in $(seq 1 60); do
  if "${APT[@]}" update >>"$log" 2>&1; then
    break
  fi
  if [ "$attempt" -lt 60 ] && grep -q 'Could not get lock' "$log"; then
    sleep 15
    continue
  fi
  tail -n 20 "$log" | sed 's/^/    /' >&2
  die "apt-get update failed (see $log)"
done

if ! "${APT[@]}" install -y --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
  tail -n 30 "$log" | sed 's/^/    /' >&2
  unavailable=()
  for p in "${missing[@]}"; do
    apt-cache show "$p" >/dev/null 2>&1 || unavailable+=("$p")
  done
  [ ${#unavailable[@]} -eq 0 ] || die "packages not available from the configured apt sources: ${unavailable[*]}"
  die "apt-get install failed for: ${missing[*]} (see $log)"
fi

still=()
for p in "${missing[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)" = installed ] || still+=("$p")
done
[ ${#still[@]} -eq 0 ] || die "still not installed after apt-get install: ${still[*]}"
