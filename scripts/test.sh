#!/usr/bin/env bash
# Installs the dependencies, configures, builds and runs every test through CTest.
#   ./scripts/test.sh             build/ (release with debug info)
#   ./scripts/test.sh --sanitize  build-sanitize/ (AddressSanitizer + UndefinedBehaviorSanitizer)
#   ./scripts/test.sh --portable  build-portable/ (no x86-64 vector paths: the code every
#                                 other 64-bit target builds)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
cmake_args=()
case "${1:-}" in
  "") ;;
  --sanitize)
    build=build-sanitize
    cmake_args+=(-DZAVRIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  --portable)
    build=build-portable
    cmake_args+=(-DZAVRIN_X86_FAST_PATHS=OFF)
    ;;
  *)
    echo "usage: $0 [--sanitize|--portable]" >&2
    exit 2
    ;;
esac

./scripts/install-deps.sh test
jobs="$(nproc)"
cmake -S . -B "$build" "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
