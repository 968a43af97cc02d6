/*
 * Starts the program: command-line options are answered first, then a missing display ends it with
 * exit code 1, and only after that are the toolkit and printing set up.
 */
#include <cstdio>
#include <cstdlib>

#include "print/qt/qt_printing.h"
#include "ui/command_line.h"
#include "ui/commands.h"
#include "ui/startup.h"
#include "ui/toolkit/toolkit.h"

namespace {

// A variable set to an empty string counts as unset. QT_QPA_PLATFORM alone is enough, so Qt can
// run without DISPLAY.
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* root = std::getenv(kSystemRootVariable)) setSystemFolderRoot(root);
    if (answerCommandLineOption(argc, argv)) return 0;
    // Said plainly here rather than left to the window system's abort.
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "Pursely needs a display and none is set (DISPLAY is empty).\n"
                     "Run it under a virtual one:  xvfb-run -s '-screen 0 1280x1024x24' pursely FILE.bgt\n");
        return 1;
    }
    tk::initialize(argc, argv);
    installQtPrinting();
    showPrinterErrorsInMessageBoxes();
    return runProgram();
}
