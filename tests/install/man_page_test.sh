#!/usr/bin/env bash
# The man page documents exactly the flags of the binary: every flag line of `zavrin -h`
# (letter, long name, string value or inverted "[=false]") has an entry in OPTIONS and
# nothing else has; it has the usual sections and FILES names every setting. Then the page
# must render without a warning, through man -l when man-db is installed, else through groff.
#   man_page_test.sh ZAVRIN_BINARY MAN_PAGE
set -euo pipefail
binary="$(realpath "$1")" page="$(realpath "$2")"

# "  -l, --default-language string   The ..." -> "l default-language string"
help_flags() {
  { "$binary" -h 2>&1 >/dev/null || true; } | sed -nE \
    's/^  (-([a-zA-Z]), |    )--([a-z][a-z-]*)(\[=false\])?( string)?   .*/\2 \3 \4\5/p' |
    sed -E 's/ +/ /g; s/ $//; s/^ /- /' | sort
}

# ".BR \-l ", " \-\-default\-language " \fIidentifier\fR"   -> "l default-language string"
# ".BR \-d ", " \-\-go\-dictionary [ =false ]"               -> "d go-dictionary [=false]"
# ".B \-\-create\-settings"                                  -> "- create-settings"
page_flags() {
  awk '/^\.SH /{inside = ($0 ~ /^\.SH OPTIONS/)} inside && tag {print} {tag = inside && /^\.TP/}' \
    "$page" | sed 's/\\-/-/g' | while IFS= read -r line; do
    letter="-"
    if [[ "$line" =~ ^\.BR\ -([a-zA-Z])\  ]]; then letter="${BASH_REMATCH[1]}"; fi
    [[ "$line" =~ --([a-z][a-z-]*) ]] || { echo "unreadable entry: $line"; continue; }
    entry="$letter ${BASH_REMATCH[1]}"
    if [[ "$line" == *"[ =false ]"* ]]; then entry+=" [=false]"; fi
    if [[ "$line" == *'\fI'* ]]; then entry+=" string"; fi
    echo "$entry"
  done | sort
}

expected="$(help_flags)"
actual="$(page_flags)"
if [ "$(wc -l <<<"$expected")" -lt 10 ]; then
  echo "could not read the flags of $binary -h:"; echo "$expected"; exit 1
fi
if [ "$expected" != "$actual" ]; then
  echo "The OPTIONS of $page do not match the flags of $binary -h (< help, > man page):"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

# The sections a reader looks for, and every key of the settings file that
# --create-settings writes named in FILES.
for section in NAME SYNOPSIS DESCRIPTION MODES OPTIONS FILES "EXIT STATUS" EXAMPLES; do
  grep -qx "\.SH $section" "$page" || { echo "$page has no section $section"; exit 1; }
done
settings_dir="$(mktemp -d)"
(cd "$settings_dir" && "$binary" --create-settings >/dev/null 2>&1)
keys="$(sed -nE 's/^[[:space:]]*"([A-Za-z]+)":.*/\1/p' "$settings_dir/settings-zavrin.json")"
rm -rf "$settings_dir"
[ "$(wc -w <<<"$keys")" -ge 5 ] || { echo "no settings keys read from --create-settings"; exit 1; }
files_section="$(awk '/^\.SH /{inside = ($0 ~ /^\.SH FILES/)} inside' "$page" | sed -E 's/\\f[BIRP]//g')"
for key in $keys; do
  grep -qw "$key" <<<"$files_section" || { echo "FILES of $page does not name the setting $key"; exit 1; }
done

if command -v man >/dev/null; then
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l --warnings "$page" 2>&1 >/dev/null)"
elif command -v groff >/dev/null; then
  warnings="$(groff -ww -z -man "$page" 2>&1)"
else
  echo "neither man nor groff is installed: rendering not checked"
  exit 0
fi
if [ -n "$warnings" ]; then
  echo "$page renders with warnings:"; echo "$warnings"; exit 1
fi
