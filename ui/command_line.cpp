#include "ui/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "ledger/state.h"
#include "ui/startup.h"
#include "ui/toolkit/toolkit.h"

bool answerCommandLineOption(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string_view option = argv[1];
    if (option == "--version") {
        std::printf("Pursely %s\n", kVersion);
        return true;
    }
    if (option != "--help") return false;
    const std::string folder = dataFolderOfProgram(tk::programPath());
    std::printf(
        "usage: pursely [FILE]\n"
        "       pursely --help | --version\n"
        "\n"
        "Pursely keeps a household's budget. FILE is the budget file (.bgt) to open at start; without it\n"
        "the program starts with an empty ledger, and File > New begins a budget from the category template.\n"
        "Any other first argument is taken as FILE (write ./--help for a file of that name).\n"
        "\n"
        "  --help      this text\n"
        "  --version   the version\n"
        "\n"
        "Data folder of this copy: %s\n"
        "  Pursely.ini   the category template\n"
        "  Pursely.ahp   the help file\n",
        folder.c_str());
    return true;
}
