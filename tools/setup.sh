#!/usr/bin/env bash
# Installs what building TALVEN needs on Debian 12: with "windows" also the cross-build of the
# Windows executable, with "test" also testing (both builds, the Windows one under Wine).
# Idempotent: asks apt only for packages that are missing and npm only when the lock changed.
set -euo pipefail
cd "$(dirname "$0")/.."

# libgtest-dev is among the build packages because configuring the build looks for it, even when
# only the executable is built.
BUILD_PKGS=(build-essential cmake libboost1.81-dev libsqlite3-dev zlib1g-dev libgtest-dev nodejs npm xdg-utils media-types)
WINDOWS_PKGS=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev)
TEST_PKGS=(libbenchmark-dev chromium sqlite3 libxml2-utils poppler-utils wine64
  libreoffice-writer-nogui libreoffice-calc-nogui fonts-crosextra-carlito)

wanted=("${BUILD_PKGS[@]}")
case "${1:-}" in
  windows) wanted+=("${WINDOWS_PKGS[@]}") ;;
  test) wanted+=("${WINDOWS_PKGS[@]}" "${TEST_PKGS[@]}") ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  # nodejs/npm may come from elsewhere on the machine: a working node is enough.
  if [ "$pkg" = nodejs ] || [ "$pkg" = npm ]; then command -v "$pkg" >/dev/null 2>&1 && continue; fi
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installazione dei pacchetti mancanti: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

stamp=node_modules/.talven-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
