#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for dpkg-query, id, sudo and apt-get: quiet when
# all is installed, one line and apt's output only on failure otherwise, the example
# profile a part of the test profile, and a clear word for a user without root or sudo.
#   install_deps_test.sh SOURCE_DIR
set -euo pipefail
script="$(realpath "$1")/scripts/install-deps.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The stand-ins read their behaviour from files in $work and log their calls there.
bin="$work/bin"
mkdir -p "$bin"
for tool in grep mktemp cat rm; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
cat >"$bin/dpkg-query" <<EOF
#!/bin/sh
# -W -f=FORMAT PACKAGE: installed when the package is listed in installed.txt
for last; do :; done
if grep -qx "\$last" "$work/installed.txt"; then printf 'install ok installed'; else exit 1; fi
EOF
cat >"$bin/id" <<EOF
#!/bin/sh
cat "$work/uid"
EOF
cat >"$bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$work/apt.log"
echo "apt says: \$*"
[ ! -e "$work/apt-fails" ]
EOF
cat >"$work/sudo" <<EOF
#!/bin/sh
echo "sudo \$*" >>"$work/apt.log"
exec "\$@"
EOF
chmod +x "$bin"/* "$work/sudo"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the script with the profile $1 as user id $2, with sudo when $3 is "sudo";
# sets out, err, status and calls (the apt-get and sudo calls).
run() {
  echo "$2" >"$work/uid"
  rm -f "$work/apt.log" "$bin/sudo"
  [ "${3:-}" = sudo ] && ln -s "$work/sudo" "$bin/sudo"
  status=0
  PATH="$bin" TMPDIR="$work" /bin/bash "$script" "$1" >"$work/out" 2>"$work/err" || status=$?
  out="$(cat "$work/out")" err="$(cat "$work/err")"
  calls="$(cat "$work/apt.log" 2>/dev/null || true)"
}

# The packages apt-get was asked to install, one per line, sorted.
installed_by_apt() {
  grep '^apt-get install' <<<"$calls" | tr ' ' '\n' | grep -v -e '^-' -e '^apt-get$' \
    -e '^install$' | sort || true
}

# Nothing installed: each profile installs its packages with one line of output.
: >"$work/installed.txt"
run example 0
example="$(installed_by_apt)"
[ "$status" -eq 0 ] || fail "example profile as root: status $status: $err"
[ -n "$example" ] || fail "example profile installed nothing: $calls"
[[ "$out" == "Installing "* && "$out" != *$'\n'* ]] ||
  fail "example profile printed more than its one line: $out"
[[ "$out$err" != *"apt says"* ]] || fail "apt's output shown on success: $out$err"
run test 0
full="$(installed_by_apt)"
[ "$status" -eq 0 ] || fail "test profile as root: status $status: $err"
only_example="$(comm -23 <(echo "$example") <(echo "$full"))"
[ -z "$only_example" ] || fail "in the example profile but not in the test profile: $only_example"
[ "$example" != "$full" ] || fail "the example profile installs everything the test profile does"
run "" 0
[ "$(installed_by_apt)" = "$full" ] || fail "no profile is not the test profile"

# Everything installed: no output, no apt-get, for both profiles.
echo "$full" >"$work/installed.txt"
for profile in example test; do
  run "$profile" 1000 sudo
  if [ "$status" -ne 0 ] || [ -n "$out$err$calls" ]; then
    fail "$profile profile with everything installed: status $status, printed $out$err, ran $calls"
  fi
done

# One package missing: only it is installed, through sudo for a user.
grep -vx cmake <<<"$full" >"$work/installed.txt"
run example 1000 sudo
if [ "$status" -ne 0 ] || [ "$(installed_by_apt)" != cmake ] || [[ "$calls" != "sudo apt-get"* ]]; then
  fail "one package missing, as a user with sudo: status $status, ran $calls"
fi

# A user without sudo is told what to run as root; nothing is tried.
run example 1000
[ "$status" -eq 1 ] || fail "without sudo: status $status"
[ -z "$calls" ] || fail "without sudo, apt-get was run: $calls"
[[ "$err" == *"as root, run: apt-get install cmake"* ]] || fail "without sudo, printed: $err"

# apt-get failing: its output is shown and the status is 1.
touch "$work/apt-fails"
run example 0
if [ "$status" -ne 1 ] || [[ "$err" != *"apt says"* ]]; then
  fail "apt-get failing: status $status, printed $err"
fi
rm "$work/apt-fails"

run everything 0
if [ "$status" -ne 2 ] || [[ "$err" != usage:* ]]; then
  fail "unknown profile: status $status, printed $err"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures install-deps case(s) failed"
  exit 1
fi
