/*
 * Prefixes relative paths with the working directory.
 */
#include "base/paths.h"

#include <unistd.h>

#include <climits>

std::string absolutePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return std::string(path);
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return std::string(path);
    std::string full(cwd);
    // At the root cwd is already "/", so "x" gives "/x", not "//x".
    if (full.empty() || full.back() != '/') full += '/';
    return full.append(path);
}
