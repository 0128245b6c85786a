#!/usr/bin/env bash
# One entry point for set-up, build, tests and the demo.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
JOBS="${SARTO_JOBS:-$(nproc)}"

# The package step expects Debian 12 (or a derivative with the same packages) and root or sudo.
# SARTO_SKIP_PACKAGES=1 skips it when the packages come from elsewhere; CMake's find_package errors then
# name what is missing.
need_packages() { # purpose: build, fuzz or format (tools/packages-<purpose>.txt)
    [[ -n "${SARTO_SKIP_PACKAGES:-}" ]] && return 0
    local purpose="$1" list="$ROOT/tools/packages-$1.txt"
    local wanted=() missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        wanted+=("$pkg")
    done < "$list"
    if ! command -v dpkg-query >/dev/null; then
        echo "dev.sh: the package step expects Debian 12 (no dpkg-query here); install the packages of" \
             "tools/packages-$purpose.txt by other means and run again with SARTO_SKIP_PACKAGES=1" >&2
        exit 2
    fi
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "dev.sh: missing packages for the $purpose: ${missing[*]}; without sudo, as root run" \
                 "'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" \
                 "(or set SARTO_SKIP_PACKAGES=1 when they come from elsewhere)" >&2
            exit 2
        fi
        sudo=(sudo)
    fi
    echo "dev.sh: installing ${#missing[@]} packages for the $purpose: ${missing[*]}"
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
    local bad
    bad="$(cd "$ROOT" && cxx_sources | xargs clang-format --dry-run 2>&1 | { grep -o '^[^:]*:[0-9]*' || true; } | cut -d: -f1 | sort -u)"
    if [[ -n "$bad" ]]; then
        echo "dev.sh: these files are not formatted (./dev.sh format fixes them):"
        echo "$bad"
        exit 1
    fi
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
    need_packages build
    need_packages format
    check_format
    configure_build "$ROOT/build"
    run_tests "$ROOT/build" "$@"
    configure_build "$ROOT/build-asan" -DSARTO_SANITIZE=ON
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0" \
    LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        run_tests "$ROOT/build-asan" "$@"
    ;;
fuzz)
    # ./dev.sh fuzz [--seconds N]: each target runs N seconds (60 by default) from its seed corpus; new inputs
    # go to build-fuzz/corpus/, crashes to build-fuzz/findings/.
    seconds=60
    while (($#)); do
        case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        *) echo "usage: ./dev.sh fuzz [--seconds N]"; exit 2 ;;
        esac
    done
    need_packages build
    need_packages fuzz
    CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSARTO_FUZZ=ON >/dev/null
    for src in "$ROOT"/fuzz/fuzz_*.cpp; do
        target="$(basename "$src" .cpp)"
        cmake --build "$ROOT/build-fuzz" -j"$JOBS" --target "$target"
        mkdir -p "$ROOT/build-fuzz/corpus/$target" "$ROOT/build-fuzz/findings/$target"
        echo "dev.sh: fuzzing $target for $seconds s"
        ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0" LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
            "$ROOT/build-fuzz/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$ROOT/build-fuzz/findings/$target/" \
            "$ROOT/build-fuzz/corpus/$target" "$ROOT/fuzz/corpus/$target"
    done
    ;;
build)
    need_packages build
    configure_build "$ROOT/build"
    ;;
format)
    need_packages format
    (cd "$ROOT" && cxx_sources | xargs clang-format -i)
    ;;
*)
    echo "usage: ./dev.sh demo [demo options] | test [ctest options] | build | fuzz [--seconds N] | format"
    exit 2
    ;;
esac
