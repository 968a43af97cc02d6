/*
 * Brings up the toolkit, then hands the remaining command line to Google Benchmark.
 */
#include "bench/support/window_bench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace benchsupport {

void startWindows(int& argc, char** argv, const Windows& windows) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt picks its platform as the application starts, so the variable is set beforehand; a value
    // already in the environment wins.
    tk::initialize(argc, argv);
    if (windows.scripted) tk::testing::enableScripting();
    if (windows.programFont) tk::setDefaultFont("Arial", 10);
}

int runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
