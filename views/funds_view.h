// The funds view: every To fund and From fund transaction with a running total, by date or by category.
// Ordering by date also sets fundBalance from the listed transactions.
#pragma once

inline constexpr int kFundsList = 106;
inline constexpr int kByDateButton = 162;
inline constexpr int kByCategoryButton = 163;
inline constexpr const char* kFundsViewTitle = "Funds for Pursely";

// Modal over the main window.
void openFundsView();
