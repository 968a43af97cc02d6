/*
 * Picks single arguments out of an unsplit command-line tail and answers the options that only
 * print text. commandLineArgument keeps nothing between calls: it scans from the start of the tail
 * until it has counted n arguments. answerCommandLineOption works on argv instead and tells its
 * caller by the result whether the request has been dealt with.
 */
#include "ui/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "ledger/state.h"
#include "ui/startup.h"
#include "ui/toolkit/toolkit.h"

// For the tail a "b c" "" d, argument 2 is b c and argument 3 is d, because the empty pair is not
// counted. An n below 1 matches no argument and gives "".
std::string commandLineArgument(std::string_view tail, int n) {
    std::size_t pos = 0;
    int index = 0;
    while (true) {
        while (pos < tail.size() && tail[pos] == ' ') ++pos;
        if (pos >= tail.size()) return std::string();
        std::string_view arg;
        std::string quoted;
        if (tail[pos] == '"') {
            // Inside quotes a doubled quote stands for one, so a name holding both a blank and a quote
            // comes through whole.
            ++pos;
            while (pos < tail.size()) {
                const std::size_t close = tail.find('"', pos);
                if (close == std::string_view::npos) {
                    // A quote that is never closed takes the rest of the tail, blanks included.
                    quoted.append(tail.substr(pos));
                    pos = tail.size();
                    break;
                }
                quoted.append(tail.substr(pos, close - pos));
                pos = close + 1;
                // In "a ""b""" the quotes after the first blank and after b are doubled, so each
                // pair adds one quote and the scan goes on; the last quote stands alone and ends
                // the argument as a "b".
                if (pos < tail.size() && tail[pos] == '"') {
                    quoted.push_back('"');
                    ++pos;
                    continue;
                }
                break;
            }
            if (quoted.empty()) continue;  // "" is skipped
            arg = quoted;
        } else {
            // Outside quotes only a blank ends the argument; a quote in its middle is an ordinary
            // character.
            std::size_t end = tail.find(' ', pos);
            if (end == std::string_view::npos) end = tail.size();
            arg = tail.substr(pos, end - pos);
            pos = end;
        }
        if (++index == n) return std::string(arg);
    }
}

// Looks at the first argument alone, so an option given after a file name is not answered here.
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
