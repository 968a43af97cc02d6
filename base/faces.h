// The font faces the windows and the printer ask for, with the metric-compatible faces that stand in for
// them where the system does not know them.
#pragma once

#include <array>

struct FaceSubstitute {
    const char* face;
    const char* substitute;
};

inline constexpr std::array<FaceSubstitute, 4> kFaceSubstitutes = {{
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
}};
