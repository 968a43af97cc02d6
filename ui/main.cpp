#include "ui/commands.h"
#include "ui/toolkit/toolkit.h"

#ifdef PURSELY_HAVE_PRINT
#include "print/qt/qt_printing.h"
#endif

int main(int argc, char** argv) {
    tk::initialize(argc, argv);
#ifdef PURSELY_HAVE_PRINT
    installQtPrinting();
#endif
    return runProgram();
}
