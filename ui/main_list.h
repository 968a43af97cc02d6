// The main list's face for the other windows: what they show in the main window's list and how they
// change its rows, without its handle's controls or their ids. The dispatch opens the windows; they call
// these. Header only: the main window fills the entry points in when it is built, so a window that calls
// them links no main window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/state.h"
#include "ui/toolkit/toolkit.h"

// The main window, the owner of the other windows (0 until it is built).
inline tk::Window mainWindow = 0;
// Handles of the newest modeless search and filters windows (0 until one opens; see tk::isWindow).
inline tk::Window searchWindow = 0;
inline tk::Window filtersWindow = 0;

// The Exit button's caption while a result shows.
inline constexpr const char* kBackCaption = "Back";

struct MainListFace {
    // ---- Results ---------------------------------------------------------------------------------------

    // A search or filter result: the main window titled `title`, its Exit button reading "Back", and the
    // list showing only the given transactions (array positions), in that order or sorted newest first.
    void (*showResults)(std::string_view title, const std::vector<std::int32_t>& records, bool newestFirst);
    // True while the window's title names a result (a search's or the filters'), whatever Exit reads.
    bool (*showingResultTitle)();
    // The Exit button's caption, for a window that changes what the button does while it is open.
    void (*setExitCaption)(std::string_view caption);

    // ---- Rows ------------------------------------------------------------------------------------------

    // The number of rows the list shows.
    int (*rowCount)();
    // The transaction shown on a main-list row, or nullptr.
    const TransactionRecord* (*recordOfRow)(int row);
    // The whole ledger listed again if only a result shows (a new row needs every row, newest first);
    // returns the row that now shows the transaction row `row` showed (0 when row is 0 or none does).
    int (*showFullListKeeping)(int row);
    // Removes the transaction shown on a row from the ledger and its row from the list. A selection on
    // that row goes with it rather than passing to a neighbour, where the next Delete or Edit would act on
    // a transaction the user did not choose.
    void (*removeTransactionRow)(int row);
    // Appends a transaction to the ledger and puts its row where its date belongs, showing the date and
    // the payment as the entry dialog showed them; the balance follows.
    void (*addTransactionRow)(const TransactionRecord& record, const std::string& dateShown, const std::string& paidBy);
};
// Filled in by buildMainWindow; the windows that call it open only over the main window.
inline MainListFace mainList{};
