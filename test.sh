#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build and one under
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds for Windows and runs the script
# suite under wine64.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)
werror=OFF
if [[ "${CI:-}" == "true" ]]; then werror=ON; fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTA_WERROR=$werror >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
# The script suite again with the parse caches off: a cache must never change behaviour.
(cd build && KESTA_NO_CACHE=1 ctest --output-on-failure -j"$jobs" -R '^script/')

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTA_SANITIZE=ON -DKESTA_WERROR=$werror >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs")

# The Windows build (mingw-w64) and its script suite under wine64.
./scripts/build-windows.sh
KESTA_JOBS="$jobs" tests/run-windows.sh build-win
