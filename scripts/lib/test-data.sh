#!/usr/bin/env bash
# Test inputs that come from Debian's packages rather than the repository:
# the MaxMind DB test databases (a small city database and deliberately
# damaged files) shipped in the libmaxminddb source package. They land in
# $PELMAR_DEPS/testdata/mmdb, which the test build points at.
set -euo pipefail
# shellcheck source=scripts/lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

DEST=$PELMAR_DEPS/testdata/mmdb
STAMP=$DEST/.stamp
APTDIR=$PELMAR_DEPS/apt

want=$(dpkg-query -W -f='${source:Version}' libmaxminddb-dev 2>/dev/null || true)
[ -n "$want" ] || die "libmaxminddb-dev is not installed"
[ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$want" ] && exit 0

say "fetching the MaxMind DB test databases (libmaxminddb $want source)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
apt_private() {
  apt-get -q \
    -o Dir::Etc::SourceList="$APTDIR/sources.list" \
    -o Dir::Etc::SourceParts="$APTDIR/sources.list.d" \
    -o Dir::State::Lists="$APTDIR/lists" \
    -o Dir::Cache="$APTDIR/cache" \
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
    -o APT::Sandbox::User="$(id -un)" "$@"
}
[ -f "$APTDIR/sources.list" ] || die "no private apt configuration in $APTDIR; run scripts/setup"
(cd "$work" && { apt_private source --download-only "libmaxminddb=$want" || apt_private source --download-only libmaxminddb; } \
  >"$work/apt.log" 2>&1) || die "apt-get source libmaxminddb failed (see the output above)"
orig=("$work"/libmaxminddb_*.orig.tar.*)
[ -f "${orig[0]}" ] || die "the libmaxminddb source package has no upstream tarball"
rm -rf "$DEST"
mkdir -p "$DEST/bad-data"
tar -xf "${orig[0]}" -C "$work" --wildcards '*/t/maxmind-db/test-data/*.mmdb' '*/t/maxmind-db/bad-data/*.mmdb'
find "$work" -path '*/test-data/*.mmdb' -exec cp {} "$DEST/" \;
find "$work" -path '*/bad-data/*.mmdb' -exec cp {} "$DEST/bad-data/" \;
[ -f "$DEST/GeoIP2-City-Test.mmdb" ] || die "GeoIP2-City-Test.mmdb is missing from the libmaxminddb source"
printf '%s' "$want" >"$STAMP"
