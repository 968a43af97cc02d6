// The fields of the budget and template files, shared inside ledger/ only: the field reader, the repair
// log, integer fields from numbers, the fast amount writer, and a whole file in memory.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

#include "ledger/ledger.h"

namespace ledger_detail {

// Takes one field at a time from a whole-file buffer. A Ctrl-Z byte ends the file. A lone LF ends a
// field as CR LF does, so files saved with Linux line ends read field by field too.
class FieldReader {
  public:
    explicit FieldReader(std::string_view data);

    double number();
    // Whether the last number field held no number at all ("abc", NUL bytes, an empty field), so that it
    // read as 0; a field asked for at the end of the file is told by hitEnd instead.
    bool noNumber() const { return noNumber_; }
    // The view stays valid until the next call.
    std::string_view text();

    bool atEnd() const { return p_ >= end_; }
    // Whether anything but blanks and line ends is left.
    bool hasMore() const { return p_ < lastSolid_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    // Whether at least `want` bytes that are not blanks, TABs, CRs or LFs are left.
    bool holdsSolidBytes(std::size_t want) const;
    // Bytes after a Ctrl-Z, which ends the file.
    std::size_t ignoredAfterEnd() const { return ignored_; }
    // Whether the last line ends in a line end, as every line the writer writes does (blanks after it
    // aside): an LF, or a CR in a file whose lines end in CR alone.
    bool endsInLineEnd() const;
    // Set once a field was asked for at the end of the file.
    bool hitEnd() const { return hitEnd_; }
    void clearHitEnd() { hitEnd_ = false; }

    // For reading a file in pieces: where the reader is, the end of the data (a Ctrl-Z or the buffer's
    // end), a reader of the same file that starts at `at`, and moving on to a place another reader reached.
    const char* position() const { return p_; }
    const char* dataEnd() const { return end_; }
    FieldReader startingAt(const char* at) const {
        FieldReader r(*this);
        r.p_ = at;
        r.hitEnd_ = false;
        return r;
    }
    void seek(const char* at) { p_ = at; }

  private:
    void skipBlanks();
    void endOfField();
    // A number field that is not plain digits (an exponent, "&H", TABs, no number at all), from p_.
    double numberSlow();

    const char* p_;
    const char* end_;
    const char* lastSolid_;  // one past the last byte that is not a blank, TAB, CR or LF
    const char* begin_;
    std::size_t ignored_ = 0;
    bool hitEnd_ = false;
    bool noNumber_ = false;
    std::string scratch_;
};

// "00" .. "99": the writers put two digits at a time.
inline constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();
inline char* putDigitPair(char* p, unsigned v) {
    std::memcpy(p, kDigitPairs.data() + 2 * v, 2);
    return p + 2;
}
// The pair as it lies in memory, the first digit in the low byte.
inline std::uint16_t digitPairBits(unsigned v) {
    static_assert(std::endian::native == std::endian::little, "the writers put bytes a word at a time");
    std::uint16_t bits;
    std::memcpy(&bits, kDigitPairs.data() + 2 * v, 2);
    return bits;
}

// How many bytes of x have their top bit set, x holding nothing else: without a popcount instruction the
// builtin would be a library call.
inline std::size_t bytesSet(std::uint64_t x) {
    return static_cast<std::size_t>(((x >> 7) * 0x0101010101010101ull) >> 56);
}

// Repair lines, kept to a readable number.
class RepairLog {
  public:
    explicit RepairLog(std::vector<std::string>& lines) : lines_(lines) {}
    ~RepairLog();
    void add(std::string line);
    std::size_t count() const { return added_; }
    // The repairs another log kept (`lines`) and counted (`count`), as if added here one by one.
    void addAll(std::vector<std::string>& lines, std::size_t count);
    // For a log whose lines go on into another: no summary line of its own.
    void forgetDropped() { dropped_ = 0; }

  private:
    static constexpr std::size_t kMaxLines = 200;
    std::vector<std::string>& lines_;
    std::size_t dropped_ = 0;
    std::size_t added_ = 0;
};

// Integer fields: nearest integer, halves to even, kept in range; `note` says what changed, empty if nothing.
std::int32_t toInt32Slow(double value, std::string& note);
std::uint8_t lowByteSlow(double value, std::string& note);
inline std::int32_t toInt32(double value, std::string& note) {
    if (value >= -2147483648.0 && value <= 2147483647.0) {
        const auto whole = static_cast<std::int32_t>(value);
        if (whole == value) {
            note.clear();
            return whole;
        }
    }
    return toInt32Slow(value, note);
}
inline std::uint8_t lowByte(double value, std::string& note) {
    if (value >= 0 && value <= 255) {
        const auto whole = static_cast<std::uint8_t>(value);
        if (whole == value) {
            note.clear();
            return whole;
        }
    }
    return lowByteSlow(value, note);
}
std::string shortNumber(double value);

// Longest amount field: "-" + seven digits + "." + up to seven places, or the exponent form.
inline constexpr int kMaxAmountChars = 24;
// Writes the field and returns its end; it may scribble on the bytes after the end, never past
// p + kMaxAmountChars.
char* writeAmountInFull(char* p, float value);

// Most amounts are whole cents below 100,000, and a single that close to a number of cents (well inside
// half the step of its seventh digit, which is more than a ten-millionth of it) has those cents as its
// seven digits. They are written here without a branch that the amounts would mispredict: the digits
// of the whole part, no leading zero, then the point and the cents without a trailing zero.
inline char* writeAmount(char* p, float value) {
    const double scaled = std::fabs(static_cast<double>(value)) * 100;
    // Nearest integer, halves to even, for what passes the test below.
    const double cents = (scaled + 6755399441055744.0) - 6755399441055744.0;
    if (!(cents >= 1 && cents < 1e7 && std::fabs(scaled - cents) < scaled * 4.5e-8)) return writeAmountInFull(p, value);
    *p = '-';
    p += value < 0 ? 1 : 0;
    const auto c = static_cast<unsigned>(cents);
    const unsigned whole = c / 100, fraction = c % 100;
    // Five digits of the whole part, the first in the lowest byte, built in a register: one store of
    // eight bytes puts the digits, the point and the cents, with no store of parts read back whole.
    const std::uint64_t five = static_cast<std::uint64_t>('0' + whole / 10000) |
                               static_cast<std::uint64_t>(digitPairBits(whole / 100 % 100)) << 8 |
                               static_cast<std::uint64_t>(digitPairBits(whole % 100)) << 24;
    const int wholeDigits = (whole >= 1) + (whole >= 10) + (whole >= 100) + (whole >= 1000) + (whole >= 10000);
    const std::uint64_t word =
        five >> (8 * (5 - wholeDigits)) |
        (static_cast<std::uint64_t>('.') | static_cast<std::uint64_t>(digitPairBits(fraction)) << 8)
            << (8 * wholeDigits);
    std::memcpy(p, &word, sizeof word);
    p += wholeDigits;
    return p + (fraction == 0 ? 0 : fraction % 10 == 0 ? 2 : 3);
}
void appendAmount(std::string& out, float value);

// A whole file in memory. Big files get their own mapping with huge pages asked for: reading 50 MB
// otherwise spends a good part of its time on page faults.
class FileBytes {
  public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() { release(); }
    char* allocate(std::size_t capacity);  // drops what was held
    void release();
    void swap(FileBytes& other) {
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
        std::swap(mapped_, other.mapped_);
        std::swap(size, other.size);
    }
    char* data() { return data_; }
    std::size_t capacity() const { return capacity_; }
    bool mapped() const { return mapped_; }
    std::size_t size = 0;
    std::string_view view() const { return data_ ? std::string_view(data_, size) : std::string_view(); }

  private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};
// Reads a regular file of at most maxBytes whole, without blocking on a pipe or device and never past the
// size seen at open; false with the reason in a user's words otherwise. `stamp` describes what was read.
bool loadWholeFile(const std::string& path, FileBytes& out, long long maxBytes, std::string& error,
                   FileStamp* stamp = nullptr);
FileStamp stampOf(const struct stat& st);

// One transaction as the budget reader reads it (budget_reader.cpp).
void readOneTransaction(FieldReader& in, TransactionRecord& t, int index, int expenseCount, int incomeCount,
                        RepairLog& log);
// Reads up to `count` transactions from `in` into the empty `list` (room for them reserved) on several
// cores when the file allows it, their repairs into `log`; returns how many it read (the first ones, as
// many as `list` now holds), leaving `in` after them for the single pass to read on. With `releaseRead`
// the pages of the bytes read are dropped (they read as zeros afterwards), never those from
// `releasableTo` on when it is given: another thread is still reading them.
int readTransactionsInParallel(FieldReader& in, std::vector<TransactionRecord>& list, int count, int expenseCount,
                               int incomeCount, bool releaseRead, RepairLog& log,
                               const std::atomic<const char*>* releasableTo = nullptr);
// A count field, each repair in `log`; believed when the rest of a budget file could hold that many records.
struct CountRead {
    int count = 0;
    bool believed = true;  // false: more than the file could hold; read only the records that are there
};
CountRead readCount(FieldReader& in, const char* what, RepairLog& log);

// A catalog as a file holds it, and the words for its repairs: the budget file's records, or the
// template's bare names (ids 1, 2, ... in order).
std::string budgetCatalogEnded(int count, const char* kindName);
struct CatalogForm {
    bool namesOnly = false;
    const char* announces = "The file announces ";
    const char* onlyPresent = "only those present were read.";
    std::string (*ended)(int count, const char* kindName) = budgetCatalogEnded;
};
// Reads one catalog into `cats` (`kindName`: "expense"); returns the count kept.
int readCatalog(FieldReader& in, Array1<CategoryRecord>& cats, CountRead count, const char* kindName, RepairLog& log,
                const CatalogForm& form = {});
// The bytes after a Ctrl-Z, when there are any.
void noteIgnoredAfterEnd(const FieldReader& in, RepairLog& log);
extern ParallelReading g_settings;
extern std::atomic<long long> g_parallelReads;

// ---- FieldReader, inline: it runs for every field of a big file ----

inline FieldReader::FieldReader(std::string_view data) {
    p_ = data.data();
    begin_ = p_;
    end_ = data.data() + data.size();
    // memchr must not see a null pointer, which an empty view may hold.
    if (!data.empty()) {
        if (const void* z = std::memchr(p_, 26, data.size())) {
            end_ = static_cast<const char*>(z);
            ignored_ = data.size() - static_cast<std::size_t>(end_ - p_) - 1;
        }
    }
    lastSolid_ = end_;
    while (lastSolid_ > p_) {
        const char c = lastSolid_[-1];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        --lastSolid_;
    }
}

inline bool FieldReader::endsInLineEnd() const {
    const char* q = end_;
    while (q > begin_ && (q[-1] == ' ' || q[-1] == '\t')) --q;
    if (q <= begin_) return false;
    if (q[-1] == '\n') return true;
    if (q[-1] != '\r') return false;
    // A CR alone ends the last line only in a file whose lines end in CR alone; after CR LF lines it was cut.
    const char* first = begin_;
    while (first < q && *first != '\r' && *first != '\n') ++first;
    return *first == '\r' && first + 1 < end_ && first[1] != '\n';
}

inline void FieldReader::skipBlanks() {
    while (p_ < end_ && *p_ == ' ') ++p_;
}

// After a number or a closing quote: blanks and TABs, then one comma, or a CR with its LF, or a lone LF.
inline void FieldReader::endOfField() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    if (p_ >= end_) return;
    if (*p_ == ',' || *p_ == '\n') {
        ++p_;
    } else if (*p_ == '\r') {
        ++p_;
        if (p_ < end_ && *p_ == '\n') ++p_;
    }
}

[[gnu::always_inline]] inline double FieldReader::number() {
    skipBlanks();
    noNumber_ = false;
    if (p_ >= end_) {
        hitEnd_ = true;
        return 0;
    }
    {
        // Most fields are plain: digits with an optional sign and point. Read those in one pass; the
        // result is the same as the general conversion's (an exact mantissa over an exact power of ten).
        const char* q = p_;
        const bool negative = *q == '-';
        if (negative) ++q;
        std::uint64_t mantissa = 0;
        int digits = 0, places = 0;
        while (q < end_ && *q >= '0' && *q <= '9' && digits < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
            ++digits;
        }
        if (q < end_ && *q == '.') {
            ++q;
            while (q < end_ && *q >= '0' && *q <= '9' && digits < 19) {
                mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
                ++digits;
                ++places;
            }
        }
        if (digits > 0 && digits < 16 && (q == end_ || *q == ',' || *q == '\r' || *q == '\n' || *q == ' ')) {
            p_ = q;
            endOfField();
            const double v = static_cast<double>(mantissa) / kPowersOfTen[places];
            return negative ? -v : v;
        }
    }
    return numberSlow();
}

inline std::string_view FieldReader::text() {
    skipBlanks();
    if (p_ >= end_) {
        hitEnd_ = true;
        return {};
    }
    if (*p_ == '"') {
        ++p_;
        const void* q = std::memchr(p_, '"', static_cast<std::size_t>(end_ - p_));
        const char* close = q ? static_cast<const char*>(q) : end_;
        std::string_view field(p_, static_cast<std::size_t>(close - p_));
        p_ = close < end_ ? close + 1 : end_;
        endOfField();
        return field;
    }
    const char* start = p_;
    bool tabs = false;
    while (p_ < end_ && *p_ != ',' && *p_ != '\r' && *p_ != '\n') {
        if (*p_ == '\t') tabs = true;
        ++p_;
    }
    std::string_view field(start, static_cast<std::size_t>(p_ - start));
    if (tabs) {
        scratch_.clear();
        for (char c : field)
            if (c != '\t') scratch_.push_back(c);
        field = scratch_;
    }
    if (p_ < end_) {
        if (*p_ == '\r') {
            ++p_;
            if (p_ < end_ && *p_ == '\n') ++p_;
        } else {
            ++p_;  // the comma or the lone LF
        }
    }
    return field;
}

}  // namespace ledger_detail
