#!/usr/bin/env bash
# Compiles the fixture texts in src/ with zavrin into compiled/ (plain) and compiled-gz/
# (gzip), and those in plurals/ (plural categories and localized dates) into
# compiled-plurals/, which the tests read (and embed). Run after changing the texts or the
# compiled formats:  runtime/go/testdata/regen.sh [path/to/zavrin]   (default build/zavrin)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zavrin="$(cd "$here/../../.." && realpath "${1:-build/zavrin}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
compile() { # source directory, output directory, gzip (true/false)
  rm -rf "$2" && mkdir -p "$2" "$work/go"
  (cd "$work" && cp "$1/settings-zavrin.json" . && "$zavrin" -l en -p "$1" -g "$work/go" -o "$2" -m="$3" -t=false >"$work/log") || { cat "$work/log"; exit 1; }
}
compile "$here/src" "$here/compiled" false
compile "$here/src" "$here/compiled-gz" true
compile "$here/plurals" "$here/compiled-plurals" false
echo "compiled fixtures written to $here/compiled, $here/compiled-gz and $here/compiled-plurals"
