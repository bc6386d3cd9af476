#!/usr/bin/env bash
# Builds kesta.exe and skewprint.exe for 64-bit Windows into build-win/ with mingw-w64,
# installing the cross compiler and wine64 (which runs the Windows test stage) when missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" --no-recommends g++-mingw-w64-x86-64-posix wine64 cmake ninja-build
jobs="${KESTA_JOBS:-$(nproc)}"
werror=OFF
if [[ "${CI:-}" == "true" ]]; then werror=ON; fi
cmake -S "$here" -B "$here/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DKESTA_WERROR="$werror" >/dev/null
cmake --build "$here/build-win" -j"$jobs"
