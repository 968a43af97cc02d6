// The budget reader as it was before it read on several cores (commit 886d3af): one pass over the file,
// one thread, one field at a time. Kept unchanged, apart from its namespace, as the yardstick the
// benchmarks measure the reader against in the same run.
#include "bench/ledger/single_pass_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace single_pass {

namespace ledger_detail {

// Takes one field at a time from a whole-file buffer. A Ctrl-Z byte ends the file. A lone LF ends a
// field as CR LF does, so files saved with Linux line ends read field by field too.
class FieldReader {
  public:
    explicit FieldReader(std::string_view data);

    double number();
    // The view stays valid until the next call.
    std::string_view text();

    bool atEnd() const { return p_ >= end_; }
    // Whether anything but blanks and line ends is left.
    bool hasMore() const { return p_ < lastSolid_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    // Set once a field was asked for at the end of the file.
    bool hitEnd() const { return hitEnd_; }
    void clearHitEnd() { hitEnd_ = false; }

  private:
    void skipBlanks();
    void endOfField();

    const char* p_;
    const char* end_;
    const char* lastSolid_;  // one past the last byte that is not a blank, TAB, CR or LF
    bool hitEnd_ = false;
    std::string scratch_;
};

// Repair lines, kept to a readable number.
class RepairLog {
  public:
    explicit RepairLog(std::vector<std::string>& lines) : lines_(lines) {}
    ~RepairLog();
    void add(std::string line);

  private:
    static constexpr std::size_t kMaxLines = 200;
    std::vector<std::string>& lines_;
    std::size_t dropped_ = 0;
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
    std::size_t size = 0;
    std::string_view view() const { return data_ ? std::string_view(data_, size) : std::string_view(); }

  private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};
// Reads a whole file; false (errno set) when it cannot be opened or read.
bool loadWholeFile(const std::string& path, FileBytes& out);

// ---- FieldReader, inline: it runs for every field of a big file ----

inline FieldReader::FieldReader(std::string_view data) {
    p_ = data.data();
    end_ = data.data() + data.size();
    if (const void* z = std::memchr(p_, 26, data.size())) end_ = static_cast<const char*>(z);
    lastSolid_ = end_;
    while (lastSolid_ > p_) {
        const char c = lastSolid_[-1];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        --lastSolid_;
    }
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

inline double FieldReader::number() {
    skipBlanks();
    if (p_ >= end_) {
        hitEnd_ = true;
        return 0;
    }
    const char* start = p_;
    {
        // Most fields are plain: digits with an optional sign and point. Read those in one pass; the
        // result is the same as the general conversion's (an exact mantissa over an exact power of ten).
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                            1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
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
            const double v = static_cast<double>(mantissa) / kPow10[places];
            return negative ? -v : v;
        }
    }
    bool tabs = false;
    while (p_ < end_) {
        const char c = *p_;
        if (c == ',' || c == ' ' || c == '\r' || c == '\n') break;
        if (c == '\t') tabs = true;
        ++p_;
    }
    std::string_view collected(start, static_cast<std::size_t>(p_ - start));
    if (tabs || collected.size() > 255) {
        scratch_.clear();
        for (char c : collected)
            if (c != '\t' && scratch_.size() < 255) scratch_.push_back(c);
        collected = scratch_;
    }
    endOfField();
    return numberFromText(collected);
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

namespace ledger_detail {

RepairLog::~RepairLog() {
    if (dropped_ > 0) lines_.push_back("... and " + std::to_string(dropped_) + " more repairs of the same kinds.");
}

void RepairLog::add(std::string line) {
    if (lines_.size() < kMaxLines)
        lines_.push_back(std::move(line));
    else
        ++dropped_;
}

std::string shortNumber(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::int32_t toInt32Slow(double value, std::string& note) {
    note.clear();
    if (std::isnan(value)) {
        note = "is not a number; read as 0";
        return 0;
    }
    const double r = std::nearbyint(value);
    if (r > 2147483647.0) {
        note = shortNumber(value) + " is too large; read as 2147483647";
        return 2147483647;
    }
    if (r < -2147483648.0) {
        note = shortNumber(value) + " is too small; read as -2147483648";
        return -2147483647 - 1;
    }
    const auto v = static_cast<std::int32_t>(r);
    if (r != value) note = shortNumber(value) + " is not a whole number; read as " + std::to_string(v);
    return v;
}

std::uint8_t lowByteSlow(double value, std::string& note) {
    note.clear();
    if (!std::isfinite(value)) {
        note = "is not a number; read as 0";
        return 0;
    }
    double r = std::nearbyint(value);
    double m = std::fmod(r, 256.0);
    if (m < 0) m += 256.0;
    const auto v = static_cast<std::uint8_t>(m);
    if (r != value || r < 0 || r > 255)
        note = shortNumber(value) + (r >= 0 && r <= 255 ? " is not a whole number" : " does not fit in a byte") +
               "; read as " + std::to_string(v);
    return v;
}

char* FileBytes::allocate(std::size_t capacity) {
    release();
    constexpr std::size_t kHuge = 2u << 20;
    if (capacity >= 4 * kHuge) {
        const std::size_t rounded = (capacity + kHuge - 1) / kHuge * kHuge;
        void* p = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, rounded, MADV_HUGEPAGE);
            data_ = static_cast<char*>(p);
            capacity_ = rounded;
            mapped_ = true;
            return data_;
        }
    }
    // Uninitialised on purpose: the read fills it.
    data_ = new char[capacity];
    capacity_ = capacity;
    mapped_ = false;
    return data_;
}

void FileBytes::release() {
    if (data_ && mapped_) ::munmap(data_, capacity_);
    if (data_ && !mapped_) delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
    size = 0;
}

bool loadWholeFile(const std::string& path, FileBytes& out) {
    out.release();
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const std::size_t expected = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    out.allocate(expected + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == out.capacity()) {
            // The file grew (or is not a plain file): make room and go on.
            FileBytes bigger;
            bigger.allocate(out.capacity() * 2 + 65536);
            std::memcpy(bigger.data(), out.data(), have);
            out.swap(bigger);
        }
        const ssize_t n = ::read(fd, out.data() + have, out.capacity() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            out.release();
            errno = err;
            return false;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.size = have;
    return true;
}

}  // namespace ledger_detail

using namespace ledger_detail;

namespace {

// Fewest bytes a record of `fields` fields takes when it is really there (each field and its comma or
// line end). A count above what the rest of the file could hold is not believed.
std::size_t recordLimit(const FieldReader& in, std::size_t minBytes) {
    return in.remaining() / minBytes + 16;
}

struct CountRead {
    int count = 0;
    bool believed = true;  // false: more than the file could hold; read only the records that are there
};

CountRead readCount(FieldReader& in, const char* what, std::size_t minBytes, RepairLog& log) {
    std::string note;
    const double raw = in.number();
    int n = toInt32(raw, note);
    if (!note.empty()) log.add(std::string("The count of ") + what + " " + note + ".");
    CountRead c;
    if (n < 0) {
        log.add(std::string("The count of ") + what + " is negative (" + std::to_string(n) + "); read as 0.");
        n = 0;
    }
    c.count = n;
    if (static_cast<std::size_t>(n) > recordLimit(in, minBytes)) c.believed = false;
    return c;
}

void noteCut(RepairLog& log, const std::string& where, std::string_view text, std::size_t size) {
    if (text.size() > size)
        log.add(where + ": the name is longer than " + std::to_string(size) + " characters and was cut.");
}

void readCategory(FieldReader& in, CategoryRecord& c, const std::string& where, RepairLog& log) {
    std::string note;
    const std::string_view name = in.text();
    c.name.set(name);
    noteCut(log, where, name, 29);
    c.id = toInt32(in.number(), note);
    if (!note.empty()) log.add(where + ": the id " + note + ".");
    c.goal = toInt32(in.number(), note);
    if (!note.empty()) log.add(where + ": the goal " + note + ".");
    const char* flags[] = {"Essential", "Fixed", "Automatic"};
    std::uint8_t* slots[] = {&c.essential, &c.fixed, &c.automatic};
    for (int k = 0; k < 3; ++k) {
        *slots[k] = lowByte(in.number(), note);
        if (!note.empty()) log.add(where + ": the flag " + flags[k] + " " + note + ".");
    }
}

// Reads one catalog into `cats`; returns the count kept.
int readCatalog(FieldReader& in, Array1<CategoryRecord>& cats, CountRead count, const char* kindName, RepairLog& log) {
    std::vector<CategoryRecord>& v = cats.raw();
    v.clear();
    if (count.believed) {
        v.resize(static_cast<std::size_t>(count.count));
    } else {
        log.add(std::string("The file announces ") + std::to_string(count.count) + " " + kindName +
                " categories, more than it could hold; only those present were read.");
    }
    int present = 0;
    in.clearHitEnd();
    for (int i = 1; i <= count.count; ++i) {
        if (!count.believed) {
            if (!in.hasMore()) break;
            v.emplace_back();
        }
        readCategory(in, v[static_cast<std::size_t>(i - 1)],
                     std::string(1, static_cast<char>(std::toupper(kindName[0]))) + (kindName + 1) + " category " +
                         std::to_string(i),
                     log);
        ++present;
    }
    if (count.believed && in.hitEnd())
        log.add(std::string("The file ended inside the ") + kindName +
                " categories; the missing fields read as 0 or empty.");
    return count.believed ? count.count : present;
}

void checkIds(const LedgerState& st, RepairLog& log) {
    auto check = [&](const Array1<CategoryRecord>& cats, int count, const char* kindName) {
        std::vector<int> seenAt(static_cast<std::size_t>(count) + 1, 0);
        for (int p = 1; p <= count; ++p) {
            const int id = cats(p).id;
            const std::string where = std::string(kindName) + " category " + std::to_string(p);
            if (id < 1 || id > count) {
                log.add(where + " has the id " + std::to_string(id) + ", outside 1.." + std::to_string(count) +
                        "; no split can refer to it.");
            } else if (seenAt[static_cast<std::size_t>(id)] != 0) {
                log.add(where + " has the same id " + std::to_string(id) + " as " + kindName + " category " +
                        std::to_string(seenAt[static_cast<std::size_t>(id)]) + "; splits with that id refer to " +
                        kindName + " category " + std::to_string(p) + ".");
                seenAt[static_cast<std::size_t>(id)] = p;
            } else {
                seenAt[static_cast<std::size_t>(id)] = p;
            }
        }
    };
    check(st.expenseCategories, st.expenseCount, "Expense");
    check(st.incomeCategories, st.incomeCount, "Income");
}

void readTransaction(FieldReader& in, TransactionRecord& t, int index, int expenseCount, int incomeCount,
                     RepairLog& log) {
    std::string note;
    // Messages are built only when something is wrong: this runs a million times for a big file.
    auto where = [index] { return "Transaction " + std::to_string(index); };
    t.date = toInt32(in.number(), note);
    if (!note.empty()) log.add(where() + ": the date " + note + ".");
    const std::string_view name = in.text();
    t.name.set(name);
    if (name.size() > 40) noteCut(log, where(), name, 40);
    const double amount = in.number();
    t.amount = static_cast<float>(amount);
    if (!std::isfinite(t.amount)) {
        log.add(where() + ": the amount " + shortNumber(amount) + " is out of range; read as 0.");
        t.amount = 0;
    }
    t.payment = lowByte(in.number(), note);
    if (!note.empty()) log.add(where() + ": the payment " + note + ".");
    t.kind = lowByte(in.number(), note);
    if (!note.empty()) log.add(where() + ": the kind " + note + ".");
    const double rawSplits = in.number();
    int splits;
    if (rawSplits < 0) {
        log.add(where() + ": the split count " + shortNumber(rawSplits) + " is negative; read as 0.");
        splits = 0;
    } else {
        splits = lowByte(rawSplits, note);
        if (!note.empty()) log.add(where() + ": the split count " + note + ".");
    }
    const int catalogCount = t.kind == Income ? incomeCount : expenseCount;
    t.splitCount = static_cast<std::uint8_t>(splits > 4 ? 4 : splits);
    for (int j = 1; j <= splits; ++j) {
        std::uint8_t id = lowByte(in.number(), note);
        if (!note.empty() && j <= 4) log.add(where() + ", split " + std::to_string(j) + ": the category " + note + ".");
        const float part = static_cast<float>(in.number());
        if (j > 4) continue;  // read so the fields after it stay in place, then dropped
        if (id > catalogCount) {
            log.add(where() + ", split " + std::to_string(j) + ": the category id " + std::to_string(id) +
                    " is not in its catalog of " + std::to_string(catalogCount) + "; read as 1.");
            id = 1;
        }
        t.splitCat(j) = id;
        if (std::isfinite(part)) {
            t.splitAmt(j) = part;
        } else {
            log.add(where() + ", split " + std::to_string(j) + ": the amount is out of range; read as 0.");
            t.splitAmt(j) = 0;
        }
    }
    if (splits > 4)
        log.add(where() + " has " + std::to_string(splits) + " splits; a transaction holds 4, the other " +
                std::to_string(splits - 4) + " were dropped.");
}

}  // namespace

namespace {

// A million records are 70 MB of fresh memory; with huge pages their first touch costs far less.
void adviseHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = 2u << 20;
    if (bytes < 4 * kHuge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

ReadReport readBudgetBufferOnce(LedgerState& st, std::string_view bytes) {
    ReadReport report;
    report.opened = true;
    {
        RepairLog log(report.repairs);
        FieldReader in(bytes);
        const std::string_view version = in.text();
        report.versionDiffers = version != kVersion;

        const CountRead expenses = readCount(in, "expense categories", 6, log);
        const CountRead incomes = readCount(in, "income categories", 6, log);
        st.expenseCount = readCatalog(in, st.expenseCategories, expenses, "expense", log);
        st.incomeCount = readCatalog(in, st.incomeCategories, incomes, "income", log);

        const CountRead count = readCount(in, "transactions", 6, log);
        if (count.count != 0) {
            std::vector<TransactionRecord> list;
            if (count.believed) {
                list.reserve(static_cast<std::size_t>(count.count));
                adviseHugePages(list.data(), list.capacity() * sizeof(TransactionRecord));
            } else {
                log.add("The file announces " + std::to_string(count.count) +
                        " transactions, more than it could hold; only those present were read.");
            }
            in.clearHitEnd();
            int present = 0;
            for (int i = 1; i <= count.count; ++i) {
                if (!count.believed && !in.hasMore()) break;
                list.emplace_back();
                readTransaction(in, list[static_cast<std::size_t>(i - 1)], i, st.expenseCount, st.incomeCount, log);
                ++present;
            }
            if (count.believed && in.hitEnd())
                log.add("The file ended before all " + std::to_string(count.count) +
                        " transactions were read; the missing fields read as 0 or empty.");
            st.transactions.raw() = std::move(list);
            st.transactionCount = count.believed ? count.count : present;
        } else {
            st.transactionCount = 0;  // the array itself is left as it was
        }
        if (in.hasMore()) log.add("There is more in the file after the last transaction; it was ignored.");
        checkIds(st, log);
    }
    st.dirty = 0;
    rebuildIndexMaps(st);
    return report;
}

ReadReport readBudgetFile(LedgerState& st, const std::string& path) {
    FileBytes bytes;
    const bool opened = loadWholeFile(path, bytes);
    ReadReport report = readBudgetBufferOnce(st, bytes.view());
    report.opened = opened;
    if (!opened) report.versionDiffers = false;
    return report;
}

}  // namespace single_pass
