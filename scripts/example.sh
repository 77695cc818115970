#!/usr/bin/env bash
# Builds zavrin and compiles the example translation directory in examples/:
# examples/translations/*.yaml|json -> examples/compiled/ and examples/const/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target zavrin
cd examples
mkdir -p compiled const
../build/zavrin "$@"
