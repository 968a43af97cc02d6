// The transaction entry dialog (add and edit).
#pragma once

#include "ui/toolkit/toolkit.h"

inline constexpr const char* kEntryTitle = "Add Transaction";

// The dialog's controls (Cancel is tk::IDCANCEL).
enum EntryControl : int {
    kOptExpense = 131,  // the four kind options follow in kind order
    kOptIncome = 132,
    kOptToFund = 133,
    kOptFromFund = 134,
    kCategoryList = 141,
    kSplitList = 142,
    kHelpButton = 144,
    kDateLabel = -2,
    kDateBox = 151,
    kCalendarButton = 152,
    kNameBox = 153,
    kSuggestionBox = 154,
    kAmountBox = 155,
    kPaidBy = 156,
    kContinueButton = 157,
    kRemoveButton = 158,
};

// Row 0 adds a new transaction; a main-list row edits the transaction shown there.
void openTransactionDialog(int row);
