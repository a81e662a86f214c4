#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the formatting check, the benchmarks
# in a short reporting mode, the tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# tests of the normal build last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

echo "== formatting"
git ls-files -z -- '*.h' '*.cpp' | xargs -0 -r clang-format --dry-run --Werror

echo "== build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== benchmarks (figures are reported, never judged)"
if [ -x build/bench/wobbix_bench ]; then
    build/bench/wobbix_bench --benchmark_min_time=0.05
fi

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DWOBBIX_SANITIZE=ON -DWOBBIX_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 600

echo "== tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
