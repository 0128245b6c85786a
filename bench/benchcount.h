#pragma once
// The part of a case that callgrind counts: `./dev.sh bench --instructions` runs each case once under
// callgrind with collection off at start, and a case turns it on only around what it times. Outside
// callgrind the toggle does nothing; without valgrind's header nothing is counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SARTO_BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#else
#define SARTO_BENCH_TOGGLE_COUNT() ((void)0)
#endif

class BenchCounted
{
public:
    BenchCounted() { SARTO_BENCH_TOGGLE_COUNT(); }
    ~BenchCounted() { SARTO_BENCH_TOGGLE_COUNT(); }
    BenchCounted(const BenchCounted &) = delete;
    BenchCounted &operator=(const BenchCounted &) = delete;
};
