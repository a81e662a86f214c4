#!/usr/bin/env bash
# Installs what is missing, builds the game, writes the demo data beside it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBIX_TESTS=OFF -DWOBBIX_BENCH=OFF
build/datagen/wobbix-mkdata build
exec build/wobbix "$@"
