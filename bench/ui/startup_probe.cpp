// The window program for the start-up benchmark's fresh processes: as pursely, and when
// PURSELY_FIRST_PAINT_FD names a descriptor, it writes one byte there and ends at once when the main
// list first shows rows. Never installed: the shipped program reads no such variable.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "print/qt/qt_printing.h"
#include "ui/commands.h"
#include "ui/main_window.h"
#include "ui/toolkit/toolkit.h"

int main(int argc, char** argv) {
    tk::initialize(argc, argv);
    installQtPrinting();
    const char* fdText = std::getenv("PURSELY_FIRST_PAINT_FD");
    const int fd = fdText ? std::atoi(fdText) : -1;
    return runProgram(tk::commandLineTail(), tk::programPath(), [fd] {
        if (fd < 0) return;
        tk::whenListPaintedWithRows(mainWindow, kMainList, [fd] {
            const char done = '1';
            [[maybe_unused]] const ssize_t n = ::write(fd, &done, 1);
            ::_exit(0);
        });
    });
}
