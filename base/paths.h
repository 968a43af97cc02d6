// Paths as the user gave them, made full against the current folder.
#pragma once

#include <string>
#include <string_view>

// A path that does not start with "/" taken from the current folder; not normalised, so "link/../x"
// stays the file the shell would open through the link. An empty path, or one when the current folder
// is unknown, comes back as it was.
std::string absolutePath(std::string_view path);
