#!/usr/bin/env bash
# Compiles the fixture texts in src/ with zavrin into compiled/ (plain) and compiled-gz/
# (gzip), which the tests read (and embed). Run after changing src/ or the
# compiled formats:  runtime/go/testdata/regen.sh [path/to/zavrin]   (default build/zavrin)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zavrin="$(cd "$here/../../.." && realpath "${1:-build/zavrin}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for mode in plain gz; do
  out="$here/compiled"; compress=false
  if [ "$mode" = gz ]; then out="$here/compiled-gz"; compress=true; fi
  rm -rf "$out" && mkdir -p "$out" "$work/go-$mode"
  (cd "$work" && cp "$here/src/settings-zavrin.json" . && "$zavrin" -l en -p "$here/src" -g "$work/go-$mode" -o "$out" -m="$compress" -t=false >"$work/log") || { cat "$work/log"; exit 1; }
done
echo "compiled fixtures written to $here/compiled and $here/compiled-gz"
