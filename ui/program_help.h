// The program's help for the "?" buttons of the windows. The dispatch, which opens the help window, fills
// it in when the program starts, so a window that offers help links no help window. Until then (a window
// opened without the program, as some tests do) "?" opens nothing.
#pragma once

#include <string_view>

// Opens the help window under the given title.
inline void (*openProgramHelp)(std::string_view title) = nullptr;
