#!/usr/bin/env bash
# Installs every system package that building, testing and benchmarking zavrin needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake pkg-config git
  libyaml-dev rapidjson-dev libre2-dev libdeflate-dev libssl-dev libtbb-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  golang-go golang-golang-x-text-dev
  clang libclang-rt-14-dev
  time gettext qttools5-dev-tools nodejs
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
