// Runs a shell command line for a test and gives back what it wrote and how it ended.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct CommandResult {
    int status = -1;  // the exit status; 128 + the signal when it was killed; -1 when it could not run
    std::string output;
};

// Standard output only; add 2>&1 to the line for both.
inline CommandResult runCommand(const std::string& line) {
    CommandResult result;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    return result;
}

// Whether a program of that name is on the PATH.
inline bool haveTool(const std::string& name) {
    return runCommand("command -v '" + name + "' >/dev/null 2>&1").status == 0;
}

// A single-quoted shell word.
inline std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}
