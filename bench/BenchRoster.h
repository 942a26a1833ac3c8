// What the translator benchmarks share: the build's translators through the
// support library's roster, a clock, and running one timed load a case.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BuiltTranslators.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using test::roster;
using test::translator_named;

double seconds_since(Clock::time_point start);

// Registers "Load/<label>" for each label, `rounds` iterations of manual time in
// milliseconds calling body with the label's index, runs them, and gives the
// process's exit status: 0 when report() finds every goal met.
int run_loads(int* argc, char** argv, const std::vector<std::string>& labels, void (*body)(benchmark::State&, size_t),
              int rounds, bool (*report)());

}  // namespace bench
