#!/usr/bin/env bash
# Installs the Debian packages that a profile needs, with apt-get (through sudo when not root).
#   ./scripts/install-deps.sh example   building zavrin and running its example (Go included)
#   ./scripts/install-deps.sh [test]    everything: also the test, fuzz, benchmark and man tools
# Idempotent: when everything is present it only checks and prints nothing. Otherwise it
# prints one line naming the packages it installs; apt's output is shown only on failure.
set -euo pipefail

profile="${1:-test}"

EXAMPLE_PACKAGES=(
  build-essential g++ cmake pkg-config
  libyaml-dev rapidjson-dev libre2-dev libdeflate-dev zlib1g-dev libssl-dev libtbb-dev libmimalloc-dev
  golang-go golang-golang-x-text-dev
)
TEST_PACKAGES=(
  "${EXAMPLE_PACKAGES[@]}" git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  time gettext qttools5-dev-tools nodejs
  man-db
)

case "$profile" in
  example) packages=("${EXAMPLE_PACKAGES[@]}") ;;
  test) packages=("${TEST_PACKAGES[@]}") ;;
  *)
    echo "usage: $0 [example|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  # A fresh Debian installed with a root password has no sudo: say what to run instead.
  if ! command -v sudo >/dev/null; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: sudo is not installed; as root, run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log="$(mktemp "${TMPDIR:-/tmp}/zavrin-install-deps.XXXXXX")"
if ! { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
    >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "install-deps: apt-get failed" >&2
  exit 1
fi
rm -f "$log"
