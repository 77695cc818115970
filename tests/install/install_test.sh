#!/usr/bin/env bash
# cmake --install of this build into a fresh prefix puts in place a stripped binary that
# runs, the man page, the guides (their links resolving inside the installed tree) and the
# bash completion, each a copy of its source.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake="$1" build="$2" source="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

if ! output="$("$cmake" --install "$build" --prefix "$prefix" 2>&1)"; then
  echo "cmake --install failed:"; echo "$output"; exit 1
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

binary="$prefix/bin/zavrin"
if [ ! -x "$binary" ]; then
  fail "no executable bin/zavrin"
else
  # Stripped: the ELF keeps no symbol table and no debug information.
  sections="$(readelf -S -W "$binary")" || fail "bin/zavrin is not an ELF file"
  if grep -qE '\.(symtab|debug_[a-z]+) ' <<<"$sections"; then
    fail "bin/zavrin is not stripped:"$'\n'"$(grep -E '\.(symtab|debug_)' <<<"$sections")"
  fi
  help="$("$binary" -h 2>&1 >/dev/null || true)"
  [[ "$help" == "zavrin [Mode] [flags]:"* ]] || fail "bin/zavrin -h printed: ${help:0:200}"
fi

# Installed file -> its source.
declare -A copies=(
  [share/man/man1/zavrin.1]=share/man/zavrin.1
  [share/bash-completion/completions/zavrin]=share/bash-completion/zavrin
  [share/doc/zavrin/README.md]=README.md
  [share/doc/zavrin/ARCHITECTURE.md]=ARCHITECTURE.md
)
for guide in "$source"/docs/*.md; do
  [ -e "$guide" ] || continue
  name="$(basename "$guide")"
  [ "$name" = using_in_go.md ] && continue  # installed with the Go runtime
  copies["share/doc/zavrin/docs/$name"]="docs/$name"
done
# The schemas of the report's JSON and SARIF forms.
for schema in "$source"/docs/schemas/*.json; do
  [ -e "$schema" ] || continue
  copies["share/doc/zavrin/docs/schemas/$(basename "$schema")"]="docs/schemas/$(basename "$schema")"
done
for installed in "${!copies[@]}"; do
  if [ ! -f "$prefix/$installed" ]; then
    fail "$installed is not installed"
  elif ! cmp -s "$prefix/$installed" "$source/${copies[$installed]}"; then
    fail "$installed differs from ${copies[$installed]}"
  fi
done

# The guides' relative links ([text](docs/x.md), [text](../using_in_go.md#part)) lead to
# files of the installed tree.
while IFS= read -r -d '' guide; do
  while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:* | "#"*) continue ;; esac
    [ -e "$(dirname "$guide")/${target%%#*}" ] ||
      fail "${guide#"$prefix"/} links to $target, which is not installed"
  done < <(grep -oE '\]\([^) ]+\)' "$guide" | sed -E 's/^\]\((.*)\)$/\1/')
done < <(find "$prefix/share/doc/zavrin" -name '*.md' -print0)

if [ "$failures" -ne 0 ]; then
  echo "Installed files:"; (cd "$prefix" && find . -type f | sort)
  exit 1
fi
