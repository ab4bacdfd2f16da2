#!/usr/bin/env bash
# Builds the third-party libraries of the Windows build as static x86-64
# mingw-w64 libraries, from the Debian source packages of the versions that
# the native build uses (the installed -dev packages), and installs them in
# $PELMAR_DEPS/win64 (include/, lib/, lib/pkgconfig/, lib/cmake/).
#
# Each library has a stamp in win64/.stamps naming the Debian version and the
# build recipe; a library whose stamp matches is left alone, so a rerun costs
# nothing and needs no network.
#
# Sources come through apt-get with a private configuration (deb-src lines,
# package lists and cache under $PELMAR_DEPS/apt): the system's apt setup is
# neither read nor changed.
set -euo pipefail
# shellcheck source=scripts/lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Bump a library's number when its build commands below change: that
# library is rebuilt on the next run.
declare -A RECIPE=([freetype]=2 [libsodium]=1 [libmaxminddb]=2 [nlohmann_json]=1)

PREFIX=$PELMAR_WIN64_PREFIX
STAMPS=$PREFIX/.stamps
APTDIR=$PELMAR_DEPS/apt
WORK=$PELMAR_DEPS/work
LOGS=$PELMAR_DEPS/logs
TOOLCHAIN=$PELMAR_ROOT/cmake/mingw-w64.cmake
JOBS=${PELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}

CC_WIN=$PELMAR_MINGW_TRIPLE-gcc-posix
CXX_WIN=$PELMAR_MINGW_TRIPLE-g++-posix
OPT_CFLAGS="-O2 -pipe"

# library  Debian source package  installed package giving the version
LIBRARIES=(
  "freetype     freetype      libfreetype-dev"
  "libsodium    libsodium     libsodium-dev"
  "libmaxminddb libmaxminddb  libmaxminddb-dev"
)

codename() {
  local c=""
  [ -r /etc/os-release ] && c=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  echo "${c:-bookworm}"
}

apt_private() {
  apt-get -q \
    -o Dir::Etc::SourceList="$APTDIR/sources.list" \
    -o Dir::Etc::SourceParts="$APTDIR/sources.list.d" \
    -o Dir::Etc::Preferences="$APTDIR/preferences" \
    -o Dir::Etc::PreferencesParts="$APTDIR/preferences.d" \
    -o Dir::State::Lists="$APTDIR/lists" \
    -o Dir::Cache="$APTDIR/cache" \
    -o Dir::Cache::pkgcache= \
    -o Dir::Cache::srcpkgcache= \
    -o APT::Sandbox::User="$(id -un)" \
    "$@"
}

APT_READY=0
apt_prepare() {
  [ "$APT_READY" = 1 ] && return 0
  local suite keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  suite=$(codename)
  : >"$LOGS/apt.log"
  [ -r "$keyring" ] || die "$keyring is missing (install debian-archive-keyring)"
  mkdir -p "$APTDIR"/{sources.list.d,preferences.d,lists/partial,cache/archives/partial}
  : >"$APTDIR/preferences"
  cat >"$APTDIR/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $suite-security main
EOF
  run_logged "$LOGS/apt.log" apt_private update
  APT_READY=1
}

# fetch_source SRCPKG VERSION DIR: download and unpack (patches applied) the
# Debian source package into DIR; prints the version actually fetched.
fetch_source() {
  local pkg=$1 version=$2 dir=$3 log=$LOGS/$1.log dsc
  rm -rf "$dir"
  mkdir -p "$dir"
  if ! (cd "$dir" && apt_private source --download-only "$pkg=$version") >>"$log" 2>&1; then
    # The archive keeps only the newest version of each suite.
    say "$pkg $version is no longer in the archive, taking the newest $pkg"
    (cd "$dir" && run_logged "$log" apt_private source --download-only "$pkg")
  fi
  local found=("$dir/${pkg}"_*.dsc)
  dsc=${found[0]}
  [ -f "$dsc" ] || die "apt-get source $pkg fetched no .dsc (see $log)"
  (cd "$dir" && run_logged "$log" dpkg-source --no-check -x "$(basename "$dsc")" src)
  basename "$dsc" .dsc | sed "s/^${pkg}_//"
}

cmake_cross() {
  local src=$1 build=$2 log=$3
  shift 3
  run_logged "$log" cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DPELMAR_DEPS_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$OPT_CFLAGS -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF \
    "$@"
  run_logged "$log" cmake --build "$build" -j "$JOBS"
  run_logged "$log" cmake --install "$build"
}

build_freetype() {
  local src=$1 log=$2
  # Compressed fonts go through the sysroot's static zlib: FreeType's own
  # bundled copy would export the same symbols (crc32, inflate ...) as the
  # zlib the program links for PNG and gzip, and the link would clash.
  # No bzip2/png/harfbuzz/brotli.
  cmake_cross "$src" "$src/_build" "$log" \
    -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsodium() {
  local src=$1 log=$2
  (cd "$src" && run_logged "$log" autoreconf -fi)
  mkdir -p "$src/_build"
  # --disable-ssp: -fstack-protector would drag libssp into every link.
  (cd "$src/_build" && run_logged "$log" ../configure \
    --host="$PELMAR_MINGW_TRIPLE" --prefix="$PREFIX" --libdir="$PREFIX/lib" \
    --enable-static --disable-shared --disable-ssp \
    --disable-dependency-tracking --disable-silent-rules \
    CC="$CC_WIN" AR="$PELMAR_MINGW_TRIPLE-ar" RANLIB="$PELMAR_MINGW_TRIPLE-ranlib" \
    CFLAGS="$OPT_CFLAGS")
  run_logged "$log" make -C "$src/_build" -j "$JOBS"
  run_logged "$log" make -C "$src/_build" install
  rm -f "$PREFIX"/lib/libsodium.la
  # Headers declare nothing dllimport under GCC, but say it for other users.
  # shellcheck disable=SC2016  # ${includedir} is pkg-config's, not ours
  sed -i 's|^Cflags: -I${includedir}$|Cflags: -I${includedir} -DSODIUM_STATIC|' \
    "$PREFIX/lib/pkgconfig/libsodium.pc"
  grep -q '^Cflags: .*-DSODIUM_STATIC' "$PREFIX/lib/pkgconfig/libsodium.pc" ||
    die "could not add -DSODIUM_STATIC to libsodium.pc"
}

build_libmaxminddb() {
  local src=$1 log=$2
  # mmdblookup is a command-line tool we do not ship; drop it.
  sed -i 's|^add_subdirectory(bin)|# add_subdirectory(bin)|' "$src/CMakeLists.txt"
  cmake_cross "$src" "$src/_build" "$log" -DBUILD_TESTING=OFF
  # The generated .pc omits Winsock, which the static library needs in
  # every link (there is no DLL here to carry the dependency).
  # shellcheck disable=SC2016
  sed -i 's|^Libs: -L${libdir} -lmaxminddb$|Libs: -L${libdir} -lmaxminddb -lws2_32|' \
    "$PREFIX/lib/pkgconfig/libmaxminddb.pc"
  grep -q '^Libs: .*-lws2_32' "$PREFIX/lib/pkgconfig/libmaxminddb.pc" ||
    die "could not add -lws2_32 to libmaxminddb.pc"
}

build_one() {
  local name=$1 srcpkg=$2 hostpkg=$3 want built stamp log dir
  want=$(deb_source_version "$hostpkg")
  [ -n "$want" ] || die "$hostpkg is not installed (its version selects the $srcpkg source)"
  stamp="$want recipe=${RECIPE[$name]}"
  if [ -f "$STAMPS/$name" ] && [ "$(head -n 1 "$STAMPS/$name")" = "$stamp" ]; then
    return 0
  fi
  say "building $name $want for Windows x86-64 (log: $LOGS/$srcpkg.log)"
  log=$LOGS/$srcpkg.log
  : >"$log"
  dir=$WORK/$name
  rm -f "$STAMPS/$name"
  apt_prepare
  built=$(fetch_source "$srcpkg" "$want" "$dir")
  "build_$name" "$dir/src" "$log"
  mkdir -p "$STAMPS"
  printf '%s\nbuilt from Debian source %s %s\n' "$stamp" "$srcpkg" "$built" >"$STAMPS/$name"
  rm -rf "$dir"
}

# nlohmann_json is header-only and the same for every target: copy Debian's
# package (headers, CMake config, pkg-config file) so that the cross build
# finds it inside its own search roots.
install_nlohmann_json() {
  local want stamp
  want=$(deb_version nlohmann-json3-dev)
  [ -n "$want" ] || die "nlohmann-json3-dev is not installed"
  stamp="$want recipe=${RECIPE[nlohmann_json]}"
  if [ -f "$STAMPS/nlohmann_json" ] && [ "$(head -n 1 "$STAMPS/nlohmann_json")" = "$stamp" ]; then
    return 0
  fi
  rm -rf "$PREFIX/include/nlohmann" "$PREFIX/share/cmake/nlohmann_json"
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake" "$PREFIX/lib/pkgconfig" "$STAMPS"
  cp -a /usr/include/nlohmann "$PREFIX/include/"
  cp -a /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
  sed "s|-I/usr/include|-I$PREFIX/include|" /usr/share/pkgconfig/nlohmann_json.pc \
    >"$PREFIX/lib/pkgconfig/nlohmann_json.pc"
  printf '%s\n' "$stamp" >"$STAMPS/nlohmann_json"
}

main() {
  mkdir -p "$PREFIX" "$LOGS" "$WORK"
  [ -f "$TOOLCHAIN" ] || die "missing $TOOLCHAIN"
  command -v "$CC_WIN" >/dev/null || die "$CC_WIN not found (package gcc-mingw-w64-x86-64-posix)"
  command -v "$CXX_WIN" >/dev/null || die "$CXX_WIN not found (package g++-mingw-w64-x86-64-posix)"
  local entry
  for entry in "${LIBRARIES[@]}"; do
    # shellcheck disable=SC2086
    build_one $entry
  done
  install_nlohmann_json
  rmdir "$WORK" 2>/dev/null || true
}

main "$@"
