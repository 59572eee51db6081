#!/usr/bin/env bash
# Cross-builds the Windows executable, build/windows/talven.exe (static, one file, with the same
# embedded application archive), and the test builds beside it, with MinGW-w64.
# Needs the packages of `tools/setup.sh windows`.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/windows
tools/sqlite-amalgamation.sh "$out/sqlite"
if [ ! -f "$out/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DTALVEN_SQLITE_DIR="$PWD/$out/sqlite" "${launcher[@]}" >/dev/null
fi
cmake --build "$out" -j"$(nproc)"
