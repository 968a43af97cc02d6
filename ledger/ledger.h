// The ledger core: records, the whole ledger state, the shared conversions, the budget file,
// the category template, the name list and the fund. No Qt and no window code in here.
//
// Text is std::string holding Windows-1252 bytes. Positions that cross an interface (rows, record
// positions, name positions) are 1-based; Array1 below is the one place that maps them.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "base/ansi.h"
#include "base/numbers.h"

// 1-based array with an explicit physical size. The ledger keeps its own counts beside each array
// (an array may be physically larger than its count).
template <class T>
class Array1 {
  public:
    T& operator()(int i) {
        assert(i >= 1 && i <= size());
        return items_[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i) const {
        assert(i >= 1 && i <= size());
        return items_[static_cast<std::size_t>(i - 1)];
    }
    int size() const { return static_cast<int>(items_.size()); }
    // Drops everything and makes exactly n default elements.
    void recreate(int n) {
        items_.clear();
        items_.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
    }
    // Grows or shrinks to n elements, keeping the first ones.
    void resize(int n) { items_.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    void reserve(int n) { items_.reserve(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    // Inserts at position pos (1..size()+1); later elements move up by one.
    void insertAt(int pos, T value) {
        assert(pos >= 1 && pos <= size() + 1);
        items_.insert(items_.begin() + (pos - 1), std::move(value));
    }
    // Removes position pos; later elements move down by one.
    void removeAt(int pos) {
        assert(pos >= 1 && pos <= size());
        items_.erase(items_.begin() + (pos - 1));
    }
    void pushBack(T value) { items_.push_back(std::move(value)); }
    std::vector<T>& raw() { return items_; }
    const std::vector<T>& raw() const { return items_; }

  private:
    std::vector<T> items_;
};

// A fixed-length text field: exactly N bytes, blank-padded, a longer text is cut.
template <std::size_t N>
struct FixedText {
    std::array<char, N> bytes;
    FixedText() { bytes.fill(' '); }
    void set(std::string_view text) {
        bytes.fill(' ');
        for (std::size_t i = 0; i < N && i < text.size(); ++i) bytes[i] = text[i];
    }
    // All N bytes, trailing blanks included.
    std::string raw() const { return std::string(bytes.data(), N); }
    // Blanks removed at both ends, as every consumer wants it.
    std::string trimmed() const;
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

// The whole ledger. The windows use the one program-wide instance `ledger`; every function below takes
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

// ---- Shared conversions ------------------------------------------------------------------------------

// Name order: lower-cased, byte by byte as unsigned over the common length, then shorter first.
// Returns <0, 0, >0.
int compareNames(std::string_view a, std::string_view b);

// Leading blanks, TAB, CR, LF skipped; "&H" hex, "&B" binary, "&O"/"&Q"/"&digits" octal; otherwise sign,
// digits, point, fraction, exponent. The rest is ignored; no number reads as 0.
double numberFromText(std::string_view text);
// The same, telling whether the text held a number at all ("abc", "" and "&H" hold none and read as 0).
double numberFromText(std::string_view text, bool& found);

std::string dateText(std::int32_t date);                         // 20240315 -> "03-15-2024"
std::string moneyText(double value);                             // picture "0.00"
std::string kindText(int kind);                                  // "Expense", "Income", "To fund", "From fund", or ""
std::string paymentText(const LedgerState& state, int payment);  // names 1..5, "" otherwise
// The category of split j (1-based) of a transaction, or nullptr when its id has no map entry.
const CategoryRecord* splitCategoryRecord(const LedgerState& state, const TransactionRecord& t, int j);
// The budget file's amount field: seven significant digits, shortest plain form or exponent form.
std::string amountFieldText(float value);

// Fills paymentNames with the six names of the payment methods.
void fillPaymentNames(LedgerState& state);

// ---- The clock -----------------------------------------------------------------------------------------

// Today's local date as YYYYMMDD. Tests fix it with setTodayForTesting (0 returns to the real clock).
std::int32_t todayDate();
void setTodayForTesting(std::int32_t yyyymmdd);
// The time now (seconds since the epoch), as backups are named and kept by it. Tests set it with
// setNowForTesting (0 returns to the real clock); todayDate follows it unless that is fixed itself.
std::time_t nowTime();
void setNowForTesting(std::time_t when);

// ---- Budget file ---------------------------------------------------------------------------------------

// The reader never stops on bad input: it repairs and says so. A count above what the rest of the file
// could hold reads only the records present; a negative count reads as 0; more than 4 splits are read and
// the extra ones dropped; a lone LF ends a field as CR LF does.
struct ReadReport {
    bool opened = false;               // false: the file could not be read at all; the state was left alone
    std::string error;                 // why it could not be read, in a user's words (empty when opened)
    std::vector<std::string> repairs;  // one line per repair that changed data, for the user (at most ~200)
    std::size_t repairCount = 0;       // every repair, also those past the listed lines
    bool versionDiffers = false;       // first field was not "1.11" (read the same way; not a repair)
};
// Readers take regular files only, never more than this (a million transactions are about 50 MB).
inline constexpr long long kMaxBudgetFileBytes = 128ll << 20;
inline constexpr long long kMaxTemplateFileBytes = 1ll << 20;
ReadReport readBudgetFile(LedgerState& state, const std::string& path);
// The same from bytes already in memory (tests, fuzzing).
ReadReport readBudgetBuffer(LedgerState& state, std::string_view bytes);
// Exactly the bytes writeBudgetFile writes. A double quote in a name is written as ' (it would end the
// quoted field) and a Ctrl-Z byte as a blank (it would end the file).
std::string budgetFileBytes(const LedgerState& state);

struct WriteResult {
    bool ok = false;
    std::string reason;                // why it failed, for a message box; empty on success
    bool changedOnDisk = false;        // not saved: someone else changed the file since the stamp
    std::vector<std::string> notices;  // saved, but worth a line in the window: no backup made, another's file
    std::string backup;                // the backup of the replaced file, when one was made
};
// The stamp of the file at path now (known false when there is none).
FileStamp fileStampOf(const std::string& path);
// Whether the file at path is there and no longer the one the stamp describes.
bool changedOnDisk(const std::string& path, const FileStamp& stamp);
// Safe save: an unnamed temporary file in the target's folder (a random-named one where the file system
// or a missing /proc cannot do that), private from its first byte, flushed, fsynced, then under an
// advisory lock on the file it replaces the old file kept as a backup (a hard link
// ".NAME.YYYYMMDD-HHMMSS.bak" beside it) and the new one renamed over it, the folder fsynced. The user's
// own file keeps its mode, group, access list and extended attributes; another user's gives no more than
// it gave; a new file is its owner's alone (0600). A symbolic link is saved through to the file it names,
// but in a folder that is sticky and writable by others only a link of the saver or of the folder's owner
// is followed. A file with other hard links, a read-only file, another user's file in a sticky folder and
// a ledger whose file would pass kMaxBudgetFileBytes are refused, as is an empty or relative path. On
// success dirty becomes 0 and budgetStamp describes the new file; on failure the old file is untouched,
// dirty is left as it was and reason says why in a user's words.
WriteResult writeBudgetFile(LedgerState& state, const std::string& path);
// The same, but only while the file is the one `expected` describes (a stamp that is not known: while
// there is no file); otherwise nothing is written and changedOnDisk is set. The check and the rename
// happen under the lock, so of two programs saving the same file the second is always told.
// Big files are read on several cores when they allow it (otherwise in one pass, also when a thread cannot
// be started); the ledger and the repairs are the same either way. Tests lower the thresholds, cap the
// threads (maxPieces) or turn it off.
struct ParallelReading {
    bool enabled = true;
    int minTransactions = 50000;
    std::size_t minPieceBytes = 1 << 18;
    unsigned maxPieces = 8;  // the most threads
    unsigned threads = 0;    // 0: one per core this process may use; tests set it to read in pieces anywhere
};
void setParallelReadingForTesting(const ParallelReading& settings);
// How many reads so far took the parallel path to the end (tests check that it was taken).
long long parallelReadsForTesting();
// For tests: after this many more thread starts every start fails as a refused one does (-1: off).
void setThreadStartFaultForTesting(int startsBeforeFailing);
// Fault injection for tests: the next writes fail once this many bytes have been written (-1: off).
void setWriteFaultForTesting(long long failAfterBytes);
// For tests: false makes saves take the random-named temporary file, as on a file system without unnamed ones.
void setUnnamedTempForTesting(bool allowed);
// For tests: where the descriptors of the process are named ("" the real /proc/self/fd/); a folder that
// is not there makes saves go as in a container without /proc.
void setProcFdFolderForTesting(const std::string& folder);
// For tests: saves refuse a file larger than this (-1: kMaxBudgetFileBytes, as always outside tests).
void setSaveLimitForTesting(long long bytes);

// ---- Category template ---------------------------------------------------------------------------------

// Replaces both catalogs from state.templatePath; ids are positions, other fields 0; dirty becomes 0.
ReadReport readCategoryTemplate(LedgerState& state);
ReadReport readCategoryTemplateBuffer(LedgerState& state, std::string_view bytes);

// ---- Names and fund ------------------------------------------------------------------------------------

// Halving search with prefix matching: position when found, minus the insertion position when not,
// 0 for an empty list.
std::int32_t findTransactionName(const LedgerState& state, std::string_view key);
// Inserts a name at position pos (1..count+1) of transactionNames and counts it.
void insertTransactionName(LedgerState& state, int pos, const std::string& name);
void deriveNamesAndFund(LedgerState& state);
// The same in two steps, so the work can run beside other readers of the state: what it derives (it
// only reads the state), then the result put into the state.
struct DerivedNames {
    bool namesMade = false;  // false with no transactions: the list is left as it was
    Array1<std::string> names;
    std::int32_t nameCount = 0;
    float fundBalance = 0;
};
DerivedNames deriveNamesAndFundOf(const LedgerState& state);
void applyNamesAndFund(LedgerState& state, DerivedNames&& derived);

// ---- Editing helpers shared by the delete command and the entry dialog ---------------------------------

// Removes the transaction shown on main-list row `row`: reverses its fund effect, renumbers rowToRecord,
// removes the row's rowToRecord entry and the transaction; transactionCount shrinks. dirty is the caller's.
void removeTransactionAtRow(LedgerState& state, int row);
// Appends a transaction (and a rowToRecord entry pointing at it); returns its position.
int appendTransaction(LedgerState& state, const TransactionRecord& record);
// Rebuilds expenseIndexById and incomeIndexById from the catalogs (ids outside 1..count are skipped).
void rebuildIndexMaps(LedgerState& state);
