#!/usr/bin/env bash
# The bash completion of zavrin, driven as bash drives it (COMP_WORDS, COMP_CWORD, the
# function, COMPREPLY): it offers exactly the flags of the binary's -h, directories after
# the path flags, and the language files of the input directory that the command line, the
# settings file or the default names.
#   completion_test.sh ZAVRIN_BINARY COMPLETION_FILE
set -euo pipefail
binary="$(realpath "$1")" completion="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs the completion in a fresh shell in directory $1 for the words $2... (the last one is
# the word being completed, "" for a new word); prints COMPREPLY sorted, on one line.
complete_in() {
  local dir="$1"
  shift
  (
    cd "$dir"
    # shellcheck disable=SC1090
    source "$completion"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _zavrin
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
  )
}

failures=0
expect() {
  local want="$1" dir="$2"
  shift 2
  local got
  got="$(complete_in "$dir" "$@")"
  if [ "$got" != "$want" ]; then
    echo "FAIL in ${dir#"$work"/}: zavrin completing [$*]"
    echo "  expected: $want"
    echo "  got:      $got"
    failures=$((failures + 1))
  fi
}

# Every flag of the help text, letters and long names.
help_flags="$({ "$binary" -h 2>&1 >/dev/null || true; } |
  sed -nE 's/^  (-([a-zA-Z]), |    )--([a-z][a-z-]*).*/-\2 --\3/p' | sed 's/^- //' |
  tr ' ' '\n' | sort | paste -sd ' ')"
[ "$(wc -w <<<"$help_flags")" -gt 20 ] || { echo "no flags read from $binary -h"; exit 1; }

# A project whose settings file names the input directory "langs", and a second
# directory "other"; the names that zavrin ignores must not be offered.
project="$work/project"
mkdir -p "$project/langs/sub.yaml" "$project/other" "$project/translations"
touch "$project/langs/"{en-US.yaml,fr.json,DE.YAML,pt-BR.Json,de.yml,zh-Hant.yaml,notes.json,e.yaml,fr_CA.yaml,README.md}
touch "$project/other/"{ja.yaml,ar.json}
touch "$project/translations/pl.yaml"
printf '{\n\t"DefaultLanguage": "en-US",\n\t"inputpath": "langs",\n\t"GoOutputPath": "const"\n}\n' \
  >"$project/settings-zavrin.json"
# A project without a settings file: the default "translations".
bare="$work/bare"
mkdir -p "$bare/translations"
touch "$bare/translations/"{en.yaml,fr.yaml}

# shellcheck disable=SC1090
registered="$(source "$completion" && complete -p zavrin)"
if [ "$registered" != "complete -F _zavrin zavrin" ]; then
  echo "FAIL: sourcing $completion registers: $registered"
  failures=$((failures + 1))
fi
expect "$help_flags" "$project" zavrin -
expect "--input-path" "$project" zavrin --in
expect "--ignore-timestamps --input-path" "$project" zavrin fr --i
expect "--go-dictionary --go-path" "$project" zavrin -t --go
# The language files of the settings file's input directory.
expect "DE en-US fr pt-BR" "$project" zavrin ""
expect "fr" "$project" zavrin -t f
expect "DE en-US fr pt-BR" "$project" zavrin -l ""
expect "DE en-US fr pt-BR" "$project" zavrin -- ""
# The command line's input directory wins, in every spelling.
expect "ar ja" "$project" zavrin -p other ""
expect "ar ja" "$project" zavrin --input-path other -v ""
expect "ar ja" "$project" zavrin --input-path = other ""
expect "ar ja" "$project" zavrin -tpother ""
expect "ar ja" "$project" zavrin -tvp other -l ""
expect "ar ja" "$project" zavrin -p = other ""
# Without a settings file, the default input directory.
expect "en fr" "$bare" zavrin ""
expect "" "$work" zavrin ""
# Values of flags.
expect "langs other translations" "$project" zavrin -p ""
expect "other" "$project" zavrin --go-path o
expect "langs" "$project" zavrin -tvo l
expect "false true" "$project" zavrin --table =
expect "false" "$project" zavrin -t = f
expect "github gnu json sarif text" "$project" zavrin --format ""
expect "github gnu" "$project" zavrin --format = g
expect "" "$project" zavrin --min-translated ""

if [ "$failures" -ne 0 ]; then
  echo "$failures completion case(s) failed"
  exit 1
fi
