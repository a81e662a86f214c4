#!/usr/bin/env bash
# Compares the world hash of the same runs across builds: the GCC build already made (default "build"),
# and wobbix-sim and the level tests built here with Clang at -O0 and at -O2. Every build runs the
# determinism test (nine scripted characters; it also checks the stored hash), the match runs of the level
# tests (demo levels whose boosts and winds act), wobbix-sim on a demo level and wobbix-sim playing a
# capture-the-flag match of eight computer players that steer themselves and a scripted touch-last match in
# which the Secret is stolen and a Buck makes the players change places, and the gate level whose gate
# hands the game over to the tutorial, a diamonds match with its cues, the quest level and the tutorial's
# story script; one line per build and run is
# printed, and the script fails when any hash differs.
#
#   determinism.sh [GCC_BUILD]
#   environment: SIM_LEVEL (default Logo), SIM_STEPS (default 2000), MATCH_LEVEL (default MED5_Sepaw),
#   MATCH_MODE (default flag), MATCH_BOTS (default 8), TOUCH_LEVEL (default SUR2_Flop), CLANG_BUILD_PREFIX
#   (default build-determinism-clang: the Clang builds go to <prefix>0 and <prefix>2)
set -euo pipefail
cd "$(dirname "$0")/.."

gcc_build=${1:-build}
level=${SIM_LEVEL:-Logo}
steps=${SIM_STEPS:-2000}
match_level=${MATCH_LEVEL:-MED5_Sepaw}
match_mode=${MATCH_MODE:-flag}
match_bots=${MATCH_BOTS:-8}
touch_level=${TOUCH_LEVEL:-SUR2_Flop}
prefix=${CLANG_BUILD_PREFIX:-build-determinism-clang}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

if [ ! -x "$gcc_build/tests/level_tests" ] || [ ! -x "$gcc_build/level/wobbix-sim" ]; then
    echo "determinism: $gcc_build has no level_tests or wobbix-sim; build it first" >&2
    exit 2
fi

# Only what the comparison runs is built; ccache keeps repeated runs short.
for opt in 0 2; do
    dir=$prefix$opt
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O$opt" \
        -DWOBBIX_BENCH=OFF >/dev/null
    cmake --build "$dir" --target level_tests wobbix-sim wobbix-mkdata -j "$(nproc)" >/dev/null
done

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$gcc_build/datagen/wobbix-mkdata" "$data" >/dev/null

builds=("$gcc_build" "${prefix}0" "${prefix}2")
names=("gcc (build)" "clang -O0" "clang -O2")
test_hashes=()
sim_hashes=()
match_hashes=()
failed=0
for i in "${!builds[@]}"; do
    dir=${builds[$i]}
    # The test prints its hash before it compares it with the stored one.
    out=$("$dir/tests/level_tests" --gtest_filter='DeterminismTest.*:MatchRunTest.*' 2>&1) || failed=1
    test_hash=$(printf '%s\n' "$out" | sed -n 's/^hash \([0-9a-f]\{16\}\)$/\1/p' | head -n 1)
    # The match runs print one hash each; they are compared as one line.
    runs_hash=$(printf '%s\n' "$out" | sed -n 's/^match hash \([0-9a-f]\{16\}\)$/\1/p' | tr '\n' ' ')
    sim_out=$("$dir/level/wobbix-sim" --data "$data" --level "$level" --steps "$steps" 2>&1) || failed=1
    sim_hash=$(printf '%s\n' "$sim_out" | sed -n 's/^hash \([0-9a-f]\{16\}\)$/\1/p' | tail -n 1)
    match_out=$("$dir/level/wobbix-sim" --data "$data" --level "$match_level" --mode "$match_mode" \
        --bots "$match_bots" --steps "$steps" 2>&1) || failed=1
    match_hash=$(printf '%s\n' "$match_out" | sed -n 's/^hash \([0-9a-f]\{16\}\)$/\1/p' | tail -n 1)
    touch_out=$("$dir/level/wobbix-sim" --data "$data" --level "$touch_level" --mode touch --steps "$steps" \
        --events 2>&1) || failed=1
    touch_hash=$(printf '%s\n' "$touch_out" | sed -n 's/^hash \([0-9a-f]\{16\}\)$/\1/p' | tail -n 1)
    if ! printf '%s\n' "$touch_out" | grep -q ' steal ' || ! printf '%s\n' "$touch_out" | grep -q ' exchange '; then
        echo "determinism: $touch_level --mode touch showed no steal or no exchange" >&2
        failed=1
    fi
    # The gate level hands the game over to the tutorial on the way.
    gate_out=$("$dir/level/wobbix-sim" --data "$data" --level Gates --steps 1500 2>&1) || failed=1
    gate_hash=$(printf '%s\n' "$gate_out" | sed -n 's/^hash \([0-9a-f]\{16\}\)$/\1/p' | tail -n 1)
    if ! printf '%s\n' "$gate_out" | grep -q '^handover .* GATES TUTORIAL$'; then
        echo "determinism: Gates showed no hand-over to the tutorial" >&2
        failed=1
    fi
    # A diamonds match through the game manager, with its cues: the narrator's choices draw from the
    # simulation's table, so the cue lines must agree too.
    cues_out=$("$dir/level/wobbix-sim" --data "$data" --level MED1_BacBac --match --bots 3 --mode diamonds \
        --steps 8000 --events 2>&1) || failed=1
    cues_hash=$(printf '%s\n' "$cues_out" | grep -E '^(cue|hash) ' | md5sum | cut -c1-16)
    if ! printf '%s\n' "$cues_out" | grep -q '^cue .* whistle '; then
        echo "determinism: the diamonds match gave no whistle" >&2
        failed=1
    fi
    # The quest level played through, and the tutorial's story script to its end: their quest, speech and
    # script lines and their worlds.
    story_out=$( ("$dir/level/wobbix-sim" --data "$data" --level Quests --steps 3000 --events &&
        "$dir/level/wobbix-sim" --data "$data" --level tutorial --steps 6000 --events) 2>&1) || failed=1
    story_hash=$(printf '%s\n' "$story_out" | grep -E '^(quest|speech|script|hash) ' | md5sum | cut -c1-16)
    if ! printf '%s\n' "$story_out" | grep -q '^quest .* completed thanks$' ||
        ! printf '%s\n' "$story_out" | grep -q '^script .* begin 51 menu 0$'; then
        echo "determinism: the quest level or the tutorial did not reach its end" >&2
        failed=1
    fi
    test_hashes+=("${test_hash:-none}")
    sim_hashes+=("${sim_hash:-none}")
    match_hashes+=("${runs_hash:-none}/${match_hash:-none}/${touch_hash:-none}/${gate_hash:-none}/${cues_hash:-none}/${story_hash:-none}")
    printf 'determinism: %-12s test %s   wobbix-sim %s %s steps: %s\n' "${names[$i]}" "${test_hash:-none}" \
        "$level" "$steps" "${sim_hash:-none}"
    printf 'determinism: %-12s match runs %s  wobbix-sim %s --mode %s --bots %s: %s\n' "${names[$i]}" \
        "${runs_hash:-none}" "$match_level" "$match_mode" "$match_bots" "${match_hash:-none}"
    printf 'determinism: %-12s wobbix-sim %s --mode touch: %s\n' "${names[$i]}" "$touch_level" "${touch_hash:-none}"
    printf 'determinism: %-12s wobbix-sim Gates (through the gate): %s\n' "${names[$i]}" "${gate_hash:-none}"
    printf 'determinism: %-12s wobbix-sim MED1_BacBac --match (cues and world): %s\n' "${names[$i]}" \
        "${cues_hash:-none}"
    printf 'determinism: %-12s wobbix-sim Quests and tutorial (quests, speeches, script): %s\n' "${names[$i]}" \
        "${story_hash:-none}"
done

for i in "${!builds[@]}"; do
    if [ "${test_hashes[$i]}" != "${test_hashes[0]}" ] || [ "${sim_hashes[$i]}" != "${sim_hashes[0]}" ] ||
        [ "${match_hashes[$i]}" != "${match_hashes[0]}" ] || [ "${test_hashes[$i]}" = none ] ||
        [ "${sim_hashes[$i]}" = none ] || [[ "${match_hashes[$i]}" == *none* ]]; then
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "determinism: FAILED (a build differs, a test failed or a run gave no hash)"
    exit 1
fi
echo "determinism: all builds agree"
