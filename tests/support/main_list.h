// The main window's list as a test reads it.
#pragma once

#include <string>
#include <vector>

#include "ledger/ledger.h"
#include "ui/main_window.h"
#include "ui/toolkit/toolkit.h"

inline int rowCount() {
    return tk::listRowCount(mainWindow, kMainList);
}
// As the user reads it (padding as drawn), and as stored.
inline std::string mainCell(int row, int column) {
    return tk::listCellShown(mainWindow, kMainList, row, column);
}
inline std::string rawCell(int row, int column) {
    return tk::listCellText(mainWindow, kMainList, row, column);
}
// The first row whose name reads name; 0 when none.
inline int rowShowing(const std::string& name) {
    for (int r = 1; r <= rowCount(); ++r)
        if (trimBlanks(rawCell(r, 2)) == name) return r;
    return 0;
}
inline std::vector<int> rowMap() {
    std::vector<int> v;
    for (int r = 1; r <= rowCount(); ++r) v.push_back(ledger.rowToRecord(r));
    return v;
}
