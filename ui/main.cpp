#include "ui/commands.h"
#include "ui/toolkit/toolkit.h"

int main(int argc, char** argv) {
    tk::initialize(argc, argv);
    return runProgram();
}
