// The ledger's records and its whole state, and the edits the delete command and the entry dialog share.
// Text is std::string holding Windows-1252 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/ansi.h"
#include "base/array1.h"

// A fixed-length text field: exactly N bytes, blank-padded, a longer text is cut.
template <std::size_t N>
struct FixedText {
    std::array<char, N> bytes;
    FixedText() { bytes.fill(' '); }
    void set(std::string_view text) {
        // One copy and one fill: the reader sets a name for each of a million transactions.
        const std::size_t n = text.size() < N ? text.size() : N;
        if (n > 0) std::memcpy(bytes.data(), text.data(), n);
        std::memset(bytes.data() + n, ' ', N - n);
    }
    // All N bytes, trailing blanks included.
    std::string raw() const { return std::string(bytes.data(), N); }
    // Blanks removed at both ends, as every consumer wants it; the view points into bytes.
    std::string_view trimmedView() const { return trimBlanksView(std::string_view(bytes.data(), N)); }
    std::string trimmed() const { return std::string(trimmedView()); }
};

enum TransactionKind : std::uint8_t { Expense = 1, Income = 2, ToFund = 3, FromFund = 4 };
enum PaymentMethod : std::uint8_t { Cash = 1, Check = 2, CreditCard = 3, DebitCard = 4, GovtAssist = 5, NoPayment = 6 };

struct TransactionRecord {
    std::int32_t date = 0;  // YYYYMMDD
    FixedText<40> name;
    float amount = 0;  // a magnitude; the kind says which way it goes
    std::uint8_t payment = 0;
    std::uint8_t kind = 0;
    std::uint8_t splitCount = 0;
    std::array<std::uint8_t, 4> splitCategory{};  // split j (1..4) is element j-1; see splitCat/splitAmt
    std::array<float, 4> splitAmount{};

    std::uint8_t& splitCat(int j) { return splitCategory[static_cast<std::size_t>(j - 1)]; }
    std::uint8_t splitCat(int j) const { return splitCategory[static_cast<std::size_t>(j - 1)]; }
    float& splitAmt(int j) { return splitAmount[static_cast<std::size_t>(j - 1)]; }
    float splitAmt(int j) const { return splitAmount[static_cast<std::size_t>(j - 1)]; }
};

struct CategoryRecord {
    FixedText<29> name;
    std::int32_t id = 0;
    std::int32_t goal = 0;
    std::uint8_t essential = 0;
    std::uint8_t fixed = 0;
    std::uint8_t automatic = 0;
};

// What a file looked like when it was read or written, to see later whether someone else changed it.
// The change time catches an edit that put the old modification time back; the digest of the bytes
// read or written tells a real edit from a touch.
struct FileStamp {
    bool known = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, mtimeNs = 0, ctimeNs = 0;
    bool hasDigest = false;
    unsigned long long digest = 0;
};

// The whole ledger. The windows use the one program-wide instance `ledger`; every ledger/ function takes
// the state it works on, so tests build their own.
struct LedgerState {
    Array1<CategoryRecord> expenseCategories;
    std::int32_t expenseCount = 0;
    Array1<CategoryRecord> incomeCategories;
    std::int32_t incomeCount = 0;
    Array1<std::int32_t> expenseIndexById;  // entry id = position in expenseCategories
    Array1<std::int32_t> incomeIndexById;
    Array1<TransactionRecord> transactions;  // file order, added and edited ones at the end
    std::int32_t transactionCount = 0;
    Array1<std::int32_t> rowToRecord;      // main-list row -> position in transactions
    Array1<std::string> transactionNames;  // trimmed, sorted by compareNames
    std::int32_t transactionNameCount = 0;
    float fundBalance = 0;
    std::int32_t dirty = 0;
    Array1<std::string> paymentNames;  // 1..6
    std::string dataFolder;            // ends in "/"
    std::string budgetPath;
    std::string templatePath;
    std::string helpPath;
    FileStamp budgetStamp;  // the budget file as last read or written through this state
};

extern LedgerState ledger;

inline constexpr const char* kVersion = "1.11";

// The names of the payment methods 1..6, in order.
inline constexpr const char* kPaymentNames[6] = {"Cash", "Check", "Credit card", "Debit card", "Govt assist", "None"};
// Fills paymentNames with them.
void fillPaymentNames(LedgerState& state);

// The fund rule of a new transfer, kind To fund or From fund (others move nothing): To fund adds the
// amount to fundBalance, From fund takes it out, but a fund holding no more than the amount gives what it
// holds (nothing when overdrawn) and is left at 0, with `emptied` set. Returns the amount the transfer moves.
float applyFundTransfer(LedgerState& state, int kind, float amount, bool& emptied);
// Removes the transaction shown on main-list row `row`: reverses its fund effect, renumbers rowToRecord,
// removes the row's rowToRecord entry and the transaction; transactionCount shrinks. dirty is the caller's.
void removeTransactionAtRow(LedgerState& state, int row);
// Appends a transaction (and a rowToRecord entry pointing at it); returns its position.
int appendTransaction(LedgerState& state, const TransactionRecord& record);
// Rebuilds expenseIndexById and incomeIndexById from the catalogs (ids outside 1..count are skipped).
void rebuildIndexMaps(LedgerState& state);
