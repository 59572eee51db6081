#!/usr/bin/env bash
# Configures (once) and builds: the named targets (./run asks for `talven` alone), else everything
# (the executable with its embedded application archive, the tests and the benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
