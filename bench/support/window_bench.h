// The start and end of every benchmark of windows: the toolkit offscreen, then Google Benchmark over the
// command line.
#pragma once

namespace benchsupport {

struct Windows {
    bool scripted = true;      // message boxes and file dialogs scripted (tk::testing), as in the tests
    bool programFont = false;  // the program's dialog font, "Arial" 10
};

// The toolkit started offscreen (unless QT_QPA_PLATFORM names another platform), before anything else.
void startWindows(int& argc, char** argv, const Windows& windows = {});
// The benchmarks the command line names, run; what main returns.
int runBenchmarks(int& argc, char** argv);

}  // namespace benchsupport
