#!/usr/bin/env bash
# Installs what the benchmarks need, builds them with the program, runs every figure next to
# its baseline and prints the table. Raw results stay in the build directory's bench-results/.
# Usage: bench.sh   (build directory: $QUORVANE_BENCH_BUILD_DIR, default ./build-bench)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_BENCH_BUILD_DIR:-$top/build-bench}
results=$build/bench-results

"$top/scripts/install-deps.sh" bench || exit 1
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_BENCH=ON \
    -DQUORVANE_BUILD_TESTS=OFF >/dev/null || exit 1
cmake --build "$build" -j"$(nproc)" \
    --target quorvane bench_launch_painted bench_baseline_frame bench_inprocess bench_settings \
    bench_slow_fsync ||
    exit 1

rm -rf "$results"
mkdir -p "$results/config" "$results/tmp"
# The program's settings and the benchmarks' files live here, never in the user's profile.
export XDG_CONFIG_HOME=$results/config
export TMPDIR=$results/tmp
export XDG_RUNTIME_DIR=$results/tmp
export QT_LOGGING_RULES='qt.qpa.*=false'
unset QT_QPA_PLATFORM
display=$top/bench/on-display.sh
failures=0

# Runs one stage, keeping its output and noting how it ended in STAGE.status.
stage() {
    local name=$1
    shift
    echo "bench: $name" >&2
    "$@" >"$results/$name.log" 2>&1
    local rc=$?
    if [ $rc -eq 0 ]; then
        echo ok >"$results/$name.status"
    else
        failures=$((failures + 1))
        if [ $rc -gt 128 ]; then
            echo "crashed (signal $((rc - 128))), see $name.log" >"$results/$name.status"
        else
            echo "exit code $rc, see $name.log" >"$results/$name.status"
        fi
        tail -n 5 "$results/$name.log" >&2
    fi
}

many_runs() {
    local count runs i side rc=0
    # Settings of their own: the places the earlier stages stored under openbox would put the
    # program's windows away from the bare ones (centred on the frame, where the program's own
    # default place is), and closing the windows costs more or less with where they stand.
    export XDG_CONFIG_HOME=$results/config-many
    for count in 100 200 500 1000; do
        runs=${QV_MANY_RUNS:-5}
        # A run at 1000 differs from the next by up to a sixth on this kind of machine: as many
        # runs as at the small counts, so that the medians hold.
        [ "$count" -ge 500 ] && runs=${QV_MANY_RUNS_LARGE:-5}
        # One warm-up of each side at first, then the sides in turn, each run a process of its
        # own.
        [ "$count" = 100 ] && for side in "" bare bare-all; do
            # shellcheck disable=SC2086 # no side is the program
            QV_BENCH_OUT=/dev/null "$build/bench/bench_inprocess" many "$count" $side || rc=$?
        done
        for i in $(seq "$runs"); do
            for side in "" bare bare-all; do
                # shellcheck disable=SC2086
                QV_BENCH_OUT=$results/many.json "$build/bench/bench_inprocess" many "$count" \
                    $side || rc=$?
            done
        done
    done
    return $rc
}

stack_runs() {
    local i rc=0
    for i in 1 2 3; do
        QV_BENCH_OUT=$results/stack.json "$build/bench/bench_inprocess" stack || rc=$?
    done
    return $rc
}

stage startup "$display" --wm -- "$top/bench/startup.sh" "$build" "$results"
stage menu env QV_BENCH_OUT="$results/menu.json" \
    "$display" --wm -- "$build/bench/bench_inprocess" menu 3 20
export -f many_runs stack_runs
export build results
stage many "$display" -- bash -c many_runs
stage stack "$display" --wm -- bash -c stack_runs
stage settings env QT_QPA_PLATFORM=offscreen "$build/bench/bench_settings" \
    --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.1 --benchmark_out="$results/settings.json" \
    --benchmark_out_format=json

peak_runs() {
    local i f rc=0
    "$build/bench/bench_settings" fixture "$results/tmp/big.ini" 104857600 || return 1
    "$build/bench/bench_settings" fixture "$results/tmp/tiny.ini" 100 || return 1
    for i in 1 2 3; do
        for f in big tiny; do
            cp "$results/tmp/$f.ini" "$results/tmp/run-$f.ini"
            "$build/bench/bench_settings" peak "$results/tmp/run-$f.ini" >>"$results/peak.json" ||
                rc=$?
        done
    done
    rm -f "$results/tmp/run-"*.ini
    return $rc
}
export -f peak_runs
stage peak env QT_QPA_PLATFORM=offscreen bash -c peak_runs

python3 "$top/bench/report.py" "$results" | tee "$results/table.md"
[ $failures -eq 0 ]
