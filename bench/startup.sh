#!/usr/bin/env bash
# Start-up figures, run on a display: the program and the bare Qt frame, each from exec to its
# first paint and on to its exit once asked to close, on the disk as it is and on one whose
# syncs take 25 ms (an LD_PRELOAD, on both sides). hyperfine times the whole process in
# alternating rounds (it runs one command's runs back to back, so rounds keep drift out of the
# ratio); the launcher's own reports give exec to first paint and first paint to exit, and
# GNU time the peak RSS, in separate alternating runs.
# Usage: startup.sh BUILD_DIR RESULTS_DIR
set -euo pipefail
build=$1
results=$2
launch="$build/bench/bench_launch_painted"
slow="LD_PRELOAD=$build/bench/libbench_slow_fsync.so QV_FSYNC_DELAY_MS=25"
title="Orvella Demo APP"
# The two sides differ by a few ms against a spread of some 20 ms between launches: 60
# launches a side keep the medians steady enough to tell 1.05x from 1.10x.
rounds=${QV_STARTUP_ROUNDS:-10}
per_round=${QV_STARTUP_RUNS:-6}
program="$build/quorvane"
baseline="$build/bench/bench_baseline_frame"

for round in $(seq "$rounds"); do
    hyperfine -N --style basic --warmup 2 --runs "$per_round" \
        --export-json "$results/startup-round$round.json" \
        -n quorvane "$launch '$title' -- $program" \
        -n baseline "$launch '$title' -- $baseline" \
        >>"$results/startup-hyperfine.log"
    hyperfine -N --style basic --warmup 1 --runs "$per_round" \
        --export-json "$results/startup-slow-round$round.json" \
        -n quorvane "$launch '$title' -- env $slow $program" \
        -n baseline "$launch '$title' -- env $slow $baseline" \
        >>"$results/startup-hyperfine.log"
done

for _ in $(seq "$((rounds * per_round))"); do
    for name in quorvane baseline; do
        command=$program
        [ "$name" = baseline ] && command=$baseline
        "$launch" --report "$results/paint-$name.txt" "$title" -- \
            /usr/bin/time -f '%M' -a -o "$results/rss-$name.txt" "$command"
        # shellcheck disable=SC2086 # $slow is two assignments for env
        "$launch" --report "$results/paint-slow-$name.txt" "$title" -- env $slow "$command"
    done
done
