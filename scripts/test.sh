#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the formatting check, the world hash
# compared across GCC and Clang builds, the benchmarks
# in a short reporting mode, the tests under AddressSanitizer and UndefinedBehaviorSanitizer, each
# parser's fuzzer for a fixed time, and the tests of the normal build last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

echo "== formatting"
git ls-files -z -- '*.h' '*.cpp' | xargs -0 -r clang-format --dry-run --Werror

echo "== build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== determinism across compilers and optimisation levels"
bash scripts/determinism.sh build

echo "== benchmarks (figures are reported, never judged)"
if [ -x build/bench/wobbix_bench ]; then
    build/bench/wobbix_bench --benchmark_min_time=0.05
fi

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DWOBBIX_SANITIZE=ON -DWOBBIX_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 600

echo "== fuzzers (a crash fails the run; its input is kept as build-fuzz/<fuzzer>-crash-*)"
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWOBBIX_FUZZ=ON \
    -DWOBBIX_TESTS=OFF -DWOBBIX_BENCH=OFF
rm -rf build-fuzz/seeds
build-fuzz/tests/fuzz/make_seeds build-fuzz/seeds
for fuzzer in stream archive level message game_save menu; do
    # The corpus grows from run to run; the seeds are written anew by the current writers.
    mkdir -p "build-fuzz/corpus/$fuzzer"
    "build-fuzz/tests/fuzz/${fuzzer}_fuzz" -max_total_time=30 -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="build-fuzz/$fuzzer-" "build-fuzz/corpus/$fuzzer" "build-fuzz/seeds/$fuzzer"
done

echo "== tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
