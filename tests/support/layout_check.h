// Checks a window's controls against a table of where they belong: caption, place and size, as the
// user sees them; list columns by caption, width and alignment.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/toolkit.h"

namespace layoutcheck {

struct Placed {
    int id;
    const char* caption;  // nullptr: not checked (lists, images)
    int x, y, width, height;
};

inline void expectPlaced(tk::Window w, const std::vector<Placed>& table) {
    for (const Placed& p : table) {
        SCOPED_TRACE("control " + std::to_string(p.id));
        int x = 0, y = 0, width = 0, height = 0;
        tk::controlRect(w, p.id, x, y, width, height);
        EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({p.x, p.y, p.width, p.height}));
        if (p.caption) {
            EXPECT_EQ(tk::text(w, p.id), p.caption);
        }
    }
}

// A table in dialog units, for a window built in them, in pixels by the dialog font's base units.
inline std::vector<Placed> inPixels(std::vector<Placed> dialogUnits, int baseX, int baseY) {
    for (Placed& p : dialogUnits) {
        p.x = tk::dialogUnitsToPixelsX(p.x, baseX);
        p.y = tk::dialogUnitsToPixelsY(p.y, baseY);
        p.width = tk::dialogUnitsToPixelsX(p.width, baseX);
        p.height = tk::dialogUnitsToPixelsY(p.height, baseY);
    }
    return dialogUnits;
}

struct Column {
    const char* caption;
    int width;
    tk::Align align;
};

inline void expectColumns(tk::Window w, int list, const std::vector<Column>& columns) {
    ASSERT_EQ(tk::listColumnCount(w, list), static_cast<int>(columns.size()));
    for (int c = 1; c <= static_cast<int>(columns.size()); ++c) {
        SCOPED_TRACE("column " + std::to_string(c));
        EXPECT_EQ(tk::listColumnCaption(w, list, c), columns[static_cast<std::size_t>(c - 1)].caption);
        EXPECT_EQ(tk::listColumnWidth(w, list, c), columns[static_cast<std::size_t>(c - 1)].width);
        EXPECT_EQ(tk::listColumnAlign(w, list, c), columns[static_cast<std::size_t>(c - 1)].align);
    }
}

}  // namespace layoutcheck
