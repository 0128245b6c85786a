#!/usr/bin/env bash
# One entry point for set-up, build, tests and the demo.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
JOBS="${SARTO_JOBS:-$(nproc)}"
# Leak stacks are unwound in full, as deep as the sanitizers go: Qt is built without frame pointers, and the
# suppressions name a Qt function that a deeply nested JSON text puts far down the stack.
LEAK_STACKS="fast_unwind_on_malloc=0:malloc_context_size=255"

# The package step expects Debian 12 (or a derivative with the same packages) and root or sudo.
# SARTO_SKIP_PACKAGES=1 skips it when the packages come from elsewhere; CMake's find_package errors then
# name what is missing.
need_packages() { # purposes: build, fuzz, format (tools/packages-<purpose>.txt), all named in one round
    [[ -n "${SARTO_SKIP_PACKAGES:-}" ]] && return 0
    local purposes=("$@") wanted=() missing=() purpose pkg
    for purpose in "${purposes[@]}"; do
        while read -r pkg; do
            [[ -z "$pkg" || "$pkg" == \#* ]] && continue
            wanted+=("$pkg")
        done < "$ROOT/tools/packages-$purpose.txt"
    done
    local lists="${purposes[*]/#/tools/packages-}"
    lists="${lists// /.txt, }.txt"
    if ! command -v dpkg-query >/dev/null; then
        echo "dev.sh: the package step expects Debian 12 (no dpkg-query here); install the packages of" \
             "$lists by other means and run again with SARTO_SKIP_PACKAGES=1" >&2
        exit 2
    fi
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    ((${#missing[@]})) || return 0
    local what="${purposes[*]}"
    what="${what// / and }"
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "dev.sh: missing packages for the $what: ${missing[*]}" >&2
            echo "dev.sh: without sudo, run as root:" \
                 "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
            echo "dev.sh: (or set SARTO_SKIP_PACKAGES=1 when they come from elsewhere)" >&2
            exit 2
        fi
        sudo=(sudo)
    fi
    echo "dev.sh: installing ${#missing[@]} packages for the $what: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        >/dev/null
}

configure_build() { # dir, extra cmake args...
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" -j"$JOBS"
}

run_tests() { # dir, ctest args...
    local dir="$1"; shift
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS" "$@")
}

# The C++ sources git knows, for formatting.
cxx_sources() { git -C "$ROOT" ls-files --cached --others --exclude-standard -- '*.h' '*.cpp'; }

check_format() {
    if ! command -v clang-format >/dev/null; then
        if [[ -n "${SARTO_SKIP_PACKAGES:-}" ]]; then
            echo "dev.sh: clang-format is not installed (package clang-format): the format check is skipped" >&2
            return 0
        fi
        echo "dev.sh: clang-format is not installed (package clang-format); the format check needs it" >&2
        exit 2
    fi
    local bad
    bad="$(cd "$ROOT" && cxx_sources | xargs clang-format --dry-run 2>&1 | { grep -oE '^[^ :]+:[0-9]+:[0-9]+: warning' || true; } | cut -d: -f1 | sort -u)"
    if [[ -n "$bad" ]]; then
        echo "dev.sh: these files are not formatted (./dev.sh format fixes them):"
        echo "$bad"
        exit 1
    fi
}

usage() {
    cat <<'USAGE'
usage: ./dev.sh <command> [arguments]
  demo [demo options]   installs what is missing, builds into build/, runs the demo host (--help for its options)
  test [ctest options]  layer and format checks, then every test in the normal and the sanitizer build
  build                 installs what is missing, builds into build/
  bench [--instructions] [bench args]   release build in build-bench/, runs the benchmarks, prints each
                        ratio beside its goal (--instructions: one run of each case under callgrind)
  fuzz [--seconds N] [--runs N] [--jobs N] [target...]   builds the libFuzzer targets with clang and runs them
  format                clang-format over the sources
  help                  this list
USAGE
}

cmd="${1:-help}"
shift || true
case "$cmd" in
demo)
    need_packages build
    configure_build "$ROOT/build"
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$ROOT/build/bin/sartodemo" "$@"
    ;;
test)
    "$ROOT/tools/check-layers.sh"
    # ./dev.sh test [ctest args]: e.g. -R tst_trigger; the same args go to both runs.
    need_packages build format
    check_format
    configure_build "$ROOT/build"
    run_tests "$ROOT/build" "$@"
    configure_build "$ROOT/build-asan" -DSARTO_SANITIZE=ON
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:$LEAK_STACKS" \
    LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        run_tests "$ROOT/build-asan" "$@"
    ;;
fuzz)
    # ./dev.sh fuzz [--seconds N] [--runs N] [--jobs N] [target...]: each target (all by default) runs from
    # its seed corpus until N seconds (600) or N executions (1,000,000) are reached, --jobs targets at once
    # (4); new inputs go to build-fuzz/corpus/, findings to build-fuzz/findings/, each run's output to
    # build-fuzz/logs/. libFuzzer's memory limit stays at its default; an input running longer than
    # SARTO_FUZZ_TIMEOUT seconds (10) is a finding, as a hostile length or a hang should be.
    seconds=600 runs=1000000 jobs=4 targets=()
    while (($#)); do
        case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --jobs|-j) jobs="$2"; shift 2 ;;
        fuzz_*) targets+=("$1"); shift ;;
        *) echo "usage: ./dev.sh fuzz [--seconds N] [--runs N] [--jobs N] [fuzz_target...]"; exit 2 ;;
        esac
    done
    if ((${#targets[@]} == 0)); then
        for src in "$ROOT"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
    fi
    need_packages build fuzz
    out="$ROOT/build-fuzz"
    CXX=clang++ cmake -S "$ROOT" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSARTO_FUZZ=ON >/dev/null
    cmake --build "$out" -j"$JOBS" --target "${targets[@]}"
    fuzz_one() { # target
        local target="$1" dict=()
        mkdir -p "$out/corpus/$target" "$out/findings/$target"
        [[ -f "$ROOT/fuzz/$target.dict" ]] && dict=(-dict="$ROOT/fuzz/$target.dict")
        ASAN_OPTIONS="detect_leaks=1:$LEAK_STACKS" \
        LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" QT_QPA_PLATFORM=offscreen \
            "$out/bin/$target" -max_total_time="$seconds" -runs="$runs" -timeout="${SARTO_FUZZ_TIMEOUT:-10}" \
            -print_final_stats=1 "${dict[@]}" -artifact_prefix="$out/findings/$target/" \
            "$out/corpus/$target" "$ROOT/fuzz/corpus/$target" >"$out/logs/$target.log" 2>&1
    }
    mkdir -p "$out/logs"
    stamp="$out/logs/.started"
    touch "$stamp"
    echo "dev.sh: fuzzing ${#targets[@]} targets, $jobs at once, each for $seconds s or $runs runs"
    running=0 failed=0
    for target in "${targets[@]}"; do
        if ((running >= jobs)); then wait -n || failed=1; running=$((running - 1)); fi
        fuzz_one "$target" &
        running=$((running + 1))
    done
    while ((running > 0)); do wait -n || failed=1; running=$((running - 1)); done
    # The summary comes from libFuzzer's final stats; a finding is a file this run left in a findings folder.
    printf '\n%-24s %12s %10s %12s %9s\n' target executions exec/s peak_rss_mb findings
    for target in "${targets[@]}"; do
        final_stat() { sed -n "s/^stat::$1: *//p" "$out/logs/$target.log" | tail -1; }
        found="$(find "$out/findings/$target" -type f -newer "$stamp" | wc -l)"
        printf '%-24s %12s %10s %12s %9s\n' "$target" "$(final_stat number_of_executed_units)" \
            "$(final_stat average_exec_per_sec)" "$(final_stat peak_rss_mb)" "$found"
        ((found == 0)) || failed=1
    done
    ((failed == 0)) || { echo "dev.sh: findings or failed runs; see build-fuzz/logs/ and build-fuzz/findings/"; exit 1; }
    ;;
bench)
    # ./dev.sh bench [--instructions] [benchmark args]: a release build in build-bench/, every
    # bench/bench_*.cpp program in one run (the args go to each), then each ratio beside its goal, read from
    # the programs' JSON output in build-bench/results/. hostsim's logger counts lines without keeping them.
    # --instructions runs each case once more, alone, for one iteration under callgrind (collection on only
    # where the case times, in the program and in the processes it starts) and prints the same ratios of
    # instructions per iteration, from build-bench/results/instructions/.
    instructions=0
    if [[ "${1:-}" == "--instructions" ]]; then
        instructions=1
        shift
        command -v valgrind >/dev/null || { echo "dev.sh: --instructions needs valgrind" >&2; exit 2; }
    fi
    need_packages build
    out="$ROOT/build-bench"
    cmake -S "$ROOT" -B "$out" -DCMAKE_BUILD_TYPE=Release -DSARTO_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
    programs=()
    for src in "$ROOT"/bench/bench_*.cpp; do programs+=("$(basename "$src" .cpp)"); done
    cmake --build "$out" -j"$JOBS" --target "${programs[@]}" sarto_benchreport
    rm -rf "$out/results" && mkdir -p "$out/results"
    for program in "${programs[@]}"; do
        echo "dev.sh: running $program"
        HOSTSIM_LOG_COUNT_ONLY=1 QT_QPA_PLATFORM=offscreen "$out/bin/$program" \
            --benchmark_out="$out/results/$program.json" --benchmark_out_format=json "$@" ||
            echo "dev.sh: $program failed"
    done
    echo
    "$out/bin/sarto_benchreport" "$out/results"
    ((instructions)) || exit 0
    counts="$out/results/instructions"
    mkdir -p "$counts"
    for program in "${programs[@]}"; do
        echo "dev.sh: counting the instructions of $program"
        rows=()
        while read -r name; do
            [[ -z "$name" ]] && continue
            dir="$counts/$program/${name//\//_}"
            mkdir -p "$dir"
            # A tiny minimum time: one iteration, unless the case fixes its own count. Fewer access checks:
            # the ratio is per request, and each runs about fifty times slower under callgrind.
            BENCH_CHECKS=100 HOSTSIM_LOG_COUNT_ONLY=1 QT_QPA_PLATFORM=offscreen \
                valgrind --tool=callgrind --collect-atstart=no --trace-children=yes \
                --callgrind-out-file="$dir/callgrind.out.%p" "$out/bin/$program" \
                --benchmark_filter="^${name}\$" --benchmark_min_time=0.000001 --benchmark_repetitions=1 \
                --benchmark_enable_random_interleaving=false \
                --benchmark_out="$dir/case.json" --benchmark_out_format=json >"$dir/output.txt" 2>&1 ||
                { echo "dev.sh: $program $name failed under callgrind (see $dir/output.txt)"; continue; }
            total="$(cat "$dir"/callgrind.out.* | awk '/^totals:/ { s += $2 } END { printf "%.0f", s }')"
            iterations="$(grep -o '"iterations": [0-9]*' "$dir/case.json" | head -1 | grep -o '[0-9]*$')"
            ((total > 0 && ${iterations:-0} > 0)) || continue
            rows+=("{\"run_name\": \"$name\", \"run_type\": \"iteration\", \"repetition_index\": 0, \"iterations\": $iterations, \"real_time\": $((total / iterations)), \"cpu_time\": 0, \"time_unit\": \"s\"}")
        done < <(HOSTSIM_LOG_COUNT_ONLY=1 QT_QPA_PLATFORM=offscreen "$out/bin/$program" --benchmark_list_tests "$@" | grep "^BM_")
        { echo '{"benchmarks": ['; (IFS=,; echo "${rows[*]}"); echo ']}'; } >"$counts/$program.json"
    done
    echo
    "$out/bin/sarto_benchreport" --instructions "$counts"
    ;;
build)
    need_packages build
    configure_build "$ROOT/build"
    ;;
format)
    need_packages format
    (cd "$ROOT" && cxx_sources | xargs clang-format -i)
    ;;
help | -h | --help)
    usage
    ;;
*)
    echo "dev.sh: unknown command '$cmd'" >&2
    usage >&2
    exit 2
    ;;
esac
