#!/usr/bin/env bash
# The Windows DLL under Wine. Cross-builds with mingw-w64 (preset mingw), then
# runs, in a fresh Wine prefix with no display: the export check of
# localprops.dll against its module-definition file, the C example host's
# typical road (its printed numbers compared with the Linux build's), and the
# GoogleTest suite as far as it builds with mingw.
set -euo pipefail
cd "$(dirname "$0")/.."
LP_EXTRA_PACKAGES="mingw-w64 wine64 googletest" source tools/ensure-deps.sh

cmake --preset mingw >/dev/null
cmake --build --preset mingw

# Wine without a display, a desktop or first-run installers, in a prefix of
# its own that nothing else shares.
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/localprops-wine.XXXXXX")
wine=$(grep -m1 '^LP_WINE:' build/mingw/CMakeCache.txt | cut -d= -f2-)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# A prefix is made on the first start; a slow or stuck first start is retried once.
for attempt in 1 2; do
  if timeout 300 "$wine" wineboot --init </dev/null >/dev/null 2>&1; then break; fi
  echo "wine-check: wineboot failed (attempt $attempt)"
  "$wineserver" -k >/dev/null 2>&1 || true
  [ "$attempt" -eq 2 ] && exit 1
done
"$wineserver" -w

ctest --preset mingw -j 2 --output-on-failure

# The typical road gives the Linux build's numbers to rounding. The two C
# libraries' exp and log may differ in the last bit, and the fitted pressure
# slope of ln K is a secant over 0.1 % of P, which magnifies such a difference
# about ten-thousandfold (to some 1e-12 relative): hence 1e-10.
"$wine" build/mingw/bin/c_host_example.exe </dev/null | tr -d '\r' >build/mingw/c_host.wine.txt
bash tools/compare-numbers.sh wine-check 1e-10 "under Wine" build/mingw/c_host.wine.txt
echo "wine-check: passed"
