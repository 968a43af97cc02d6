// Where the views open: at a point of the main window's client area, as owned dialogs are placed.
#pragma once

#include "ui/main_list.h"
#include "ui/toolkit/toolkit.h"

inline void placeOverMainWindow(int dx, int dy, int& x, int& y) {
    if (mainWindow == 0 || !tk::isWindow(mainWindow)) {
        x = y = tk::kDefaultPosition;
        return;
    }
    tk::clientOrigin(mainWindow, x, y);
    x += dx;
    y += dy;
}
