#!/usr/bin/env bash
# Builds zavrin (Release, without the tests, in build-release/) and compiles the example
# translation directory in examples/: examples/translations/*.yaml|json -> examples/compiled/
# and examples/go/const/, then runs the Go example (examples/go/) on the compiled files.
#   ./scripts/example.sh [zavrin flags]
# The build is quiet: its output goes to build-release/build.log and is shown only when it
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh example

build="build-release"
log="$build/build.log"
mkdir -p "$build"
if ! { cmake -S . -B "$build" -DZAVRIN_BUILD_TESTS=OFF &&
       cmake --build "$build" -j "$(nproc)" --target zavrin; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "Build failed (the output above is kept in $log)" >&2
  exit 1
fi

(
  cd examples
  mkdir -p compiled go/const
  "../$build/zavrin" "$@"
)

# Go needs a build cache and a GOPATH; without HOME it has no default for them.
if [ -z "${HOME:-}" ]; then
  [ -n "${XDG_CACHE_HOME:-}" ] || export GOCACHE="${GOCACHE:-$PWD/$build/go/cache}"
  export GOPATH="${GOPATH:-$PWD/$build/go/path}"
fi
(cd examples/go && GOFLAGS=-mod=mod GOPROXY=off go run .)
