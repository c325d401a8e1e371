#!/usr/bin/env bash
# Installs the Debian packages the client needs to build, run and be tested.
# Quick and silent when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libasio-dev libcurl4-openssl-dev nlohmann-json3-dev libssl-dev
  libspdlog-dev libcli11-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  libnotify-dev
  libwebkit2gtk-4.1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root:  apt-get update && $cmd" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
$cmd >/dev/null
