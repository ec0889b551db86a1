#!/usr/bin/env bash
# Builds the INI parser's libFuzzer target with clang (the main build uses g++) and runs it
# briefly. Usage: run_fuzz.sh SOURCE_DIR WORK_DIR [SECONDS]
set -euo pipefail
src=$1
work=$2
seconds=${3:-15}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "run_fuzz.sh: clang++ is missing; install clang and libclang-rt-14-dev" \
         "(scripts/install-deps.sh test)" >&2
    exit 1
fi

mkdir -p "$work/corpus"
if ! clang++ -std=c++20 -g -O1 -Wall -Wextra -Werror \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
        -I"$src" "$src/platform/IniDocument.cpp" "$src/platform/IniLookup.cpp" "$src/platform/IniText.cpp" \
        "$src/platform/IniEncoding.cpp" "$src/tests/platform/fuzz_profile.cpp" \
        -o "$work/fuzz_profile"; then
    echo "run_fuzz.sh: could not build the fuzz target (is libclang-rt-14-dev installed?)" >&2
    exit 1
fi

# New inputs go to the work corpus, so the committed seeds stay as they are.
exec "$work/fuzz_profile" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
    -artifact_prefix="$work/" -print_final_stats=1 \
    "$work/corpus" "$src/tests/platform/fuzz_corpus"
