#!/usr/bin/env bash
# Start-up figure, run on a display: the program and the bare Qt frame, each from exec to its
# first paint and on to its exit once asked to close. hyperfine times the whole process in
# alternating rounds (it runs one command's runs back to back, so rounds keep drift out of the
# ratio); GNU time gives the peak RSS in separate alternating runs.
# Usage: startup.sh BUILD_DIR RESULTS_DIR
set -euo pipefail
build=$1
results=$2
launch="$build/bench/bench_launch_painted"
title="Orvella Demo APP"
rounds=${QV_STARTUP_ROUNDS:-5}
per_round=${QV_STARTUP_RUNS:-6}

for round in $(seq "$rounds"); do
    hyperfine -N --style basic --warmup 2 --runs "$per_round" \
        --export-json "$results/startup-round$round.json" \
        -n quorvane "$launch '$title' -- $build/quorvane" \
        -n baseline "$launch '$title' -- $build/bench/bench_baseline_frame" \
        >>"$results/startup-hyperfine.log"
done

for _ in $(seq "$((rounds * per_round / 2))"); do
    for name in quorvane baseline; do
        program="$build/quorvane"
        [ "$name" = baseline ] && program="$build/bench/bench_baseline_frame"
        "$launch" --report "$results/paint-$name.txt" "$title" -- \
            /usr/bin/time -f '%M' -a -o "$results/rss-$name.txt" "$program"
    done
done
