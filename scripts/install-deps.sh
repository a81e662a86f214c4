#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing need. Idempotent; run as root.
# The package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
    g++ clang libclang-rt-14-dev cmake ninja-build pkg-config ccache clang-format git
    libsdl2-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
    libenet-dev libcurl4-openssl-dev ca-certificates libsimpleini-dev libsodium-dev libutfcpp-dev
    libogg-dev libvorbis-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev
    libimgui-dev libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run this script as root to install them)" >&2
    exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
