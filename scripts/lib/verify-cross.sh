#!/usr/bin/env bash
# Checks the Windows toolchain end to end: configures a throw-away CMake
# project with cmake/mingw-w64.cmake, links FreeType, libsodium,
# libmaxminddb, nlohmann_json and std::thread statically, runs the .exe under
# Wine and makes sure it imports nothing but Windows system DLLs.
#
# The result is remembered (win64/.stamps/verified) until the libraries,
# the toolchain file, this script or Wine change; --force checks anyway.
set -euo pipefail
# shellcheck source=scripts/lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PREFIX=$PELMAR_WIN64_PREFIX
STAMPS=$PREFIX/.stamps
TOOLCHAIN=$PELMAR_ROOT/cmake/mingw-w64.cmake
WINE_RUN=$PELMAR_ROOT/scripts/lib/wine-run
OBJDUMP=$PELMAR_MINGW_TRIPLE-objdump

# DLLs that every Windows 10/11 installation has.
SYSTEM_DLLS='^(kernel32|user32|gdi32|gdiplus|advapi32|shell32|shlwapi|ole32|oleaut32|comctl32|comdlg32|ws2_32|iphlpapi|winhttp|wininet|bcrypt|crypt32|secur32|ncrypt|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|ntdll|dwmapi|uxtheme|shcore|imm32|msimg32|version|winmm|d2d1|dwrite|d3d11|dxgi|userenv|powrprof|wtsapi32|setupapi)\.dll$'

force=0
[ "${1:-}" = "--force" ] && force=1

fonts=(
  /usr/share/fonts/opentype/b612/B612-Regular.otf
  /usr/share/fonts/opentype/inter/Inter-Regular.otf
  "$PELMAR_ROOT/assets/fonts/node_modules/@expo-google-fonts/electrolize/Electrolize_400Regular.ttf"
)

stamp_text() {
  local f
  for f in "$STAMPS"/freetype "$STAMPS"/libsodium "$STAMPS"/libmaxminddb "$STAMPS"/nlohmann_json \
    "$TOOLCHAIN" "$WINE_RUN" "${BASH_SOURCE[0]}" "$PELMAR_WINEPREFIX/.pelmar-prefix"; do
    echo "== $f"
    if [ -f "$f" ]; then cat "$f"; fi
  done | sha256sum | cut -d' ' -f1
}

want=$(stamp_text)
if [ "$force" = 0 ] && [ -f "$STAMPS/verified" ] && [ "$(cat "$STAMPS/verified")" = "$want" ]; then
  exit 0
fi
rm -f "$STAMPS/verified"
say "checking the Windows build: static link of the libraries, run under Wine"

work=$(mktemp -d /tmp/pelmar-cross-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
log=$PELMAR_CACHE/logs/cross-check.log
mkdir -p "$PELMAR_CACHE/logs"
: >"$log"

cat >"$work/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(pelmar_cross_check LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(MAXMINDDB REQUIRED IMPORTED_TARGET libmaxminddb)
add_executable(cross-check main.cpp)
target_link_libraries(cross-check PRIVATE
  Freetype::Freetype ZLIB::ZLIB nlohmann_json::nlohmann_json PkgConfig::SODIUM PkgConfig::MAXMINDDB)
EOF

cat >"$work/main.cpp" <<'EOF'
#include <ft2build.h>
#include FT_FREETYPE_H
#include <maxminddb.h>
#include <sodium.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <thread>

static int fail(const char* what, const char* detail = "") {
    std::printf("FAILED: %s %s\n", what, detail);
    return 1;
}

int main(int argc, char** argv) {
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) return fail("FT_Init_FreeType");
    FT_Int ft_major = 0, ft_minor = 0, ft_patch = 0;
    FT_Library_Version(ft, &ft_major, &ft_minor, &ft_patch);
    for (int i = 1; i < argc; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(ft, argv[i], 0, &face) != 0) return fail("FT_New_Face", argv[i]);
        if (FT_Set_Pixel_Sizes(face, 0, 24) != 0 || FT_Load_Char(face, 'A', FT_LOAD_RENDER) != 0 ||
            face->glyph->bitmap.width == 0)
            return fail("rendering a glyph of", argv[i]);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);

    if (sodium_init() < 0) return fail("sodium_init");
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    if (crypto_sign_keypair(pk, sk) != 0) return fail("crypto_sign_keypair");
    const unsigned char message[] = "pelmar";
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, message, sizeof message, sk);
    if (crypto_sign_verify_detached(sig, message, sizeof message, pk) != 0) return fail("signature check");

    const char* mmdb = MMDB_lib_version();
    if (mmdb == nullptr || *mmdb == '\0') return fail("MMDB_lib_version");

    int answer = 0;
    std::thread worker([&answer] { answer = 42; });
    worker.join();
    const auto doc = nlohmann::json::parse(R"({"answer": 42})");
    if (answer != 42 || doc.at("answer").get<int>() != 42) return fail("thread/json");

    std::printf("cross-check OK: FreeType %d.%d.%d, libsodium %s, libmaxminddb %s, %d fonts\n",
                ft_major, ft_minor, ft_patch, sodium_version_string(), mmdb, argc - 1);
    return 0;
}
EOF

run_logged "$log" cmake -S "$work" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DPELMAR_DEPS_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release
run_logged "$log" cmake --build "$work/build"
exe=$work/build/cross-check.exe
[ -f "$exe" ] || die "the cross check built no $exe (see $log)"

dlls=$("$OBJDUMP" -p "$exe" | awk '/DLL Name:/ { print $3 }')
bad=$(printf '%s\n' "$dlls" | tr '[:upper:]' '[:lower:]' | grep -Ev "$SYSTEM_DLLS" | tr '\n' ' ' || true)
[ -z "$bad" ] || die "the static cross build still needs non-system DLLs: $bad"

for f in "${fonts[@]}"; do
  [ -f "$f" ] || die "font missing for the cross check: $f"
done
if ! out=$(cd "$work" && timeout 120 "$WINE_RUN" "$exe" "${fonts[@]}" 2>>"$log"); then
  printf '%s\n' "$out" >>"$log"
  die "the cross check program failed under Wine: $(printf '%s' "$out" | tr -d '\r' | tail -n 1) (see $log)"
fi
out=$(printf '%s' "$out" | tr -d '\r')
printf '%s\nimports: %s\n' "$out" "$(printf '%s' "$dlls" | tr '\n' ' ')" >>"$log"
case "$out" in
  *"cross-check OK"*) ;;
  *) die "unexpected output from the cross check under Wine: $out" ;;
esac
printf '%s\n' "$want" >"$STAMPS/verified"
