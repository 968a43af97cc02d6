// The budget file: the reader (tokenizer fields in order, with its repairs reported), the byte-exact
// writer and the safe save.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <sys/random.h>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <algorithm>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/file_fields.h"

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

namespace ledger_detail {

void readOneTransaction(FieldReader& in, TransactionRecord& t, int index, int expenseCount, int incomeCount,
                        RepairLog& log) {
    readTransaction(in, t, index, expenseCount, incomeCount, log);
}

}  // namespace ledger_detail

namespace {

// `releaseRead`: the bytes are a private anonymous mapping whose pages may be dropped once read.
ReadReport readBudgetBytes(LedgerState& st, std::string_view bytes, bool releaseRead) {
    ReadReport report;
    report.opened = true;
    {
        RepairLog log(report.repairs);
        FieldReader in(bytes);
        bool endTold = false;  // where the file ended short is said once, at the first place it shows
        const bool empty = !in.hasMore();
        const std::string_view version = in.text();
        report.versionDiffers = version != kVersion;

        const CountRead expenses = readCount(in, "expense categories", 6, log);
        const CountRead incomes = readCount(in, "income categories", 6, log);
        if (in.hitEnd()) {
            log.add(empty ? "The file is empty; it holds no ledger."
                          : "The file ended before its category counts line; no categories were read.");
            endTold = true;
        }
        st.expenseCount = readCatalog(in, st.expenseCategories, expenses, "expense", log);
        endTold = endTold || in.hitEnd();
        st.incomeCount = readCatalog(in, st.incomeCategories, incomes, "income", log);
        endTold = endTold || in.hitEnd();

        in.clearHitEnd();
        const CountRead count = readCount(in, "transactions", 6, log);
        if (in.hitEnd() && !endTold) {
            log.add("The file ended before its transaction count line; no transactions were read.");
            endTold = true;
        }
        if (count.count != 0) {
            std::vector<TransactionRecord> list;
            if (count.believed) {
                // Room for the transactions the user adds, so the first Add does not copy them all.
                list.reserve(static_cast<std::size_t>(count.count) + static_cast<std::size_t>(count.count) / 8 + 16);
                adviseHugePages(list.data(), list.capacity() * sizeof(TransactionRecord));
            } else {
                log.add("The file announces " + std::to_string(count.count) +
                        " transactions, more than it could hold; only those present were read.");
            }
            in.clearHitEnd();
            int present = 0;
            if (count.believed &&
                readTransactionsInParallel(in, list, count.count, st.expenseCount, st.incomeCount, releaseRead))
                present = count.count;
            for (int i = present + 1; i <= count.count; ++i) {
                if (!count.believed && !in.hasMore()) break;
                list.emplace_back();
                readTransaction(in, list[static_cast<std::size_t>(i - 1)], i, st.expenseCount, st.incomeCount, log);
                ++present;
            }
            if (count.believed && in.hitEnd()) {
                log.add("The file ended before all " + std::to_string(count.count) +
                        " transactions were read; the missing fields read as 0 or empty.");
                endTold = true;
            }
            st.transactions.raw() = std::move(list);
            st.transactionCount = count.believed ? count.count : present;
        } else {
            st.transactionCount = 0;  // the array itself is left as it was
        }
        if (in.hasMore()) log.add("There is more in the file after the last transaction; it was ignored.");
        // Every line the writer writes ends in CR LF: without one the last field may have been cut.
        if (!endTold && !in.endsInLineEnd())
            log.add(
                "The file ends inside a record (its last line has no line end); the last field may be cut "
                "short.");
        if (in.ignoredAfterEnd() > 0)
            log.add(std::to_string(in.ignoredAfterEnd()) + " byte" + (in.ignoredAfterEnd() == 1 ? "" : "s") +
                    " after the end-of-file mark (Ctrl-Z) were ignored.");
        checkIds(st, log);
        report.repairCount = log.count();
    }
    st.dirty = 0;
    rebuildIndexMaps(st);
    return report;
}

}  // namespace

ReadReport readBudgetBuffer(LedgerState& st, std::string_view bytes) {
    return readBudgetBytes(st, bytes, false);
}

ReadReport readBudgetFile(LedgerState& st, const std::string& path) {
    ReadReport report;
    FileBytes bytes;
    FileStamp stamp;
    if (!loadWholeFile(path, bytes, kMaxBudgetFileBytes, report.error, &stamp)) return report;
    // Read into a state of its own, so a file too big for the memory left changes nothing.
    try {
        LedgerState fresh;
        report = readBudgetBytes(fresh, bytes.view(), bytes.mapped());
        bytes.release();
        st.expenseCategories = std::move(fresh.expenseCategories);
        st.expenseCount = fresh.expenseCount;
        st.incomeCategories = std::move(fresh.incomeCategories);
        st.incomeCount = fresh.incomeCount;
        st.expenseIndexById = std::move(fresh.expenseIndexById);
        st.incomeIndexById = std::move(fresh.incomeIndexById);
        // A count of 0 leaves the array as it was.
        if (fresh.transactionCount != 0 || !fresh.transactions.raw().empty())
            st.transactions = std::move(fresh.transactions);
        st.transactionCount = fresh.transactionCount;
    } catch (const std::bad_alloc&) {
        report = ReadReport{};
        report.error = "There is not enough memory to read the file.";
        return report;
    }
    st.dirty = 0;
    st.budgetStamp = stamp;
    report.opened = true;
    return report;
}

// ---- Writer ------------------------------------------------------------------------------------------

namespace {

// The file is formatted into a buffer of 1 MB that is handed on whenever it fills, so a save of a big
// ledger needs no second copy of the file in memory. Room is checked per record, not per character.
class Out {
  public:
    using Sink = std::function<bool(const char*, std::size_t)>;
    // A small ledger gets a small buffer; `hint` is about the size of the whole file.
    Out(Sink sink, std::size_t hint)
        : sink_(std::move(sink)),
          size_(hint < kMinSize   ? kMinSize
                : hint > kMaxSize ? kMaxSize
                                  : hint),
          buf_(std::make_unique_for_overwrite<char[]>(size_)) {}
    // Room for n more bytes (n is at most a record).
    void need(std::size_t n) {
        if (used_ + n > size_) flush();
    }
    char* at() { return buf_.get() + used_; }
    void advance(char* p) { used_ = static_cast<std::size_t>(p - buf_.get()); }
    // False once the sink refused a chunk; later output is dropped.
    bool flush() {
        if (ok_ && used_ > 0) ok_ = sink_(buf_.get(), used_);
        used_ = 0;
        return ok_;
    }

  private:
    static constexpr std::size_t kMinSize = 4096;  // well above the longest record
    static constexpr std::size_t kMaxSize = 1 << 20;
    Sink sink_;
    std::size_t size_;
    std::unique_ptr<char[]> buf_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

char* putInt(char* p, long long v) {
    if (v < 0 || v >= 100000000LL) return std::to_chars(p, p + 24, v).ptr;
    char tmp[8];
    int n = 0;
    auto u = static_cast<unsigned>(v);
    do {
        tmp[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n > 0) *p++ = tmp[--n];
    return p;
}
char* putText(char* p, const char* s) {
    while (*s) *p++ = *s++;
    return p;
}
char* putCrLf(char* p) {
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

// A double quote would end the quoted field early and shift every field after it, and Ctrl-Z would end
// the file: both are written as something that reads back.
char* putName(char* p, std::string_view trimmedName) {
    *p++ = '"';
    for (char c : trimmedName) *p++ = c == '"' ? '\'' : c == 26 ? ' ' : c;
    *p++ = '"';
    return p;
}

int clampCount(int count, int size) {
    return count < 0 ? 0 : count > size ? size : count;
}

// Formats the whole file through `sink`; false when the sink refused a chunk.
bool formatBudgetFile(const LedgerState& st, const Out::Sink& sink) {
    const int expenses = clampCount(st.expenseCount, st.expenseCategories.size());
    const int incomes = clampCount(st.incomeCount, st.incomeCategories.size());
    const int count = clampCount(st.transactionCount, st.transactions.size());
    Out out(sink, 64 + static_cast<std::size_t>(expenses + incomes) * 40 + static_cast<std::size_t>(count) * 64);
    out.need(64);
    char* p = out.at();
    p = putText(p, "\"");
    p = putText(p, kVersion);
    p = putText(p, "\"\r\n");
    p = putInt(p, expenses);
    *p++ = ',';
    p = putInt(p, incomes);
    p = putCrLf(p);
    out.advance(p);
    auto category = [&](const CategoryRecord& c) {
        out.need(29 + 2 + 5 * 13 + 8);
        char* q = out.at();
        q = putName(q, trimBlanksView(std::string_view(c.name.bytes.data(), c.name.bytes.size())));
        *q++ = ',';
        q = putInt(q, c.id);
        *q++ = ',';
        q = putInt(q, c.goal);
        *q++ = ',';
        q = putInt(q, c.essential);
        *q++ = ',';
        q = putInt(q, c.fixed);
        *q++ = ',';
        q = putInt(q, c.automatic);
        q = putCrLf(q);
        out.advance(q);
    };
    for (int i = 1; i <= expenses; ++i) category(st.expenseCategories(i));
    for (int i = 1; i <= incomes; ++i) category(st.incomeCategories(i));
    out.need(16);
    p = out.at();
    p = putInt(p, count);
    p = putCrLf(p);
    out.advance(p);
    const TransactionRecord* records = st.transactions.raw().data();
    for (int i = 0; i < count; ++i) {
        const TransactionRecord& t = records[i];
        const int splits = t.splitCount > 4 ? 4 : t.splitCount;
        out.need(12 + 42 + kMaxAmountChars + 3 * 4 + 2 + 4 * (4 + kMaxAmountChars + 2) + 8);
        p = out.at();
        p = putInt(p, t.date);
        *p++ = ',';
        p = putName(p, trimBlanksView(std::string_view(t.name.bytes.data(), t.name.bytes.size())));
        *p++ = ',';
        p = writeAmount(p, t.amount);
        *p++ = ',';
        p = putInt(p, t.payment);
        *p++ = ',';
        p = putInt(p, t.kind);
        *p++ = ',';
        p = putInt(p, splits);
        p = putCrLf(p);
        for (int j = 0; j < splits; ++j) {
            p = putInt(p, t.splitCategory[static_cast<std::size_t>(j)]);
            *p++ = ',';
            p = writeAmount(p, t.splitAmount[static_cast<std::size_t>(j)]);
            p = putCrLf(p);
        }
        out.advance(p);
    }
    return out.flush();
}

}  // namespace

std::string budgetFileBytes(const LedgerState& st) {
    std::string bytes;
    bytes.reserve(64 + static_cast<std::size_t>(std::max(st.transactionCount, 0)) * 56);
    formatBudgetFile(st, [&](const char* data, std::size_t n) {
        bytes.append(data, n);
        return true;
    });
    return bytes;
}

// ---- Safe save ---------------------------------------------------------------------------------------

namespace {

long long g_failAfterBytes = -1;
bool g_unnamedTemp = true;

std::string describeError(int err, const std::string& path, const std::string& folder) {
    switch (err) {
    case ENOSPC:
    case EDQUOT: return "Disk full: there is no room left to write " + path + ".";
    case EACCES:
    case EPERM: return "Permission denied: you may not write in the folder " + folder + ".";
    case EROFS: return "The folder " + folder + " is on a disk that is read-only.";
    case ENOENT: return "The folder " + folder + " does not exist.";
    case ENOTDIR: return "The folder " + folder + " does not exist (part of its path is a file).";
    case ENAMETOOLONG: return "The file name " + path + " is too long.";
    case ELOOP: return path + " is a symbolic link that leads in a loop.";
    case EIO: return "The disk reported an input/output error while writing " + path + ".";
    case ENOMEM: return "There is not enough memory to save " + path + ".";
    default: return std::string(std::strerror(err)) + " (" + path + ").";
    }
}

// Writes one chunk; `written` counts the bytes of this save so far, for the fault seam.
bool writeAll(int fd, const char* data, std::size_t size, long long& written, int& err) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t chunk = size - done;
        if (g_failAfterBytes >= 0) {
            const long long room = g_failAfterBytes - written;
            if (room <= 0) {
                err = ENOSPC;
                return false;
            }
            if (static_cast<long long>(chunk) > room) chunk = static_cast<std::size_t>(room);
        }
        const ssize_t n = ::write(fd, data + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
        written += n;
    }
    return true;
}

WriteResult failure(std::string reason) {
    WriteResult r;
    r.ok = false;
    r.reason = std::move(reason);
    return r;
}

// Follows symbolic links to the file they name, which need not exist yet. 0, or the errno that stopped it.
int resolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat lst {};
        if (::lstat(path.c_str(), &lst) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(lst.st_mode)) return 0;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return errno;
        std::string next(target, static_cast<std::size_t>(n));
        if (next.empty()) return ENOENT;
        if (next.front() != '/') next = path.substr(0, path.find_last_of('/') + 1) + next;
        path = std::move(next);
    }
    return ELOOP;
}

// A short random name: it never passes the file system's name limit and cannot be guessed.
std::string randomName() {
    unsigned char raw[9];
    if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
        const auto t = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (std::size_t i = 0; i < sizeof raw; ++i) raw[i] = static_cast<unsigned char>((t >> (i * 7)) ^ ::getpid());
    }
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    std::string name = ".pursely-";
    for (unsigned char c : raw) {
        name += kDigits[c & 31];
        name += kDigits[(c >> 5) & 7];
    }
    return name + ".tmp";
}

// The temporary file: unnamed where the file system can, else under a random name. Mode 0600 either way.
struct TempFile {
    int fd = -1;
    std::string name;  // set once the file has a name in the folder
};

int openTemp(int dirFd, TempFile& t) {
    t.fd = g_unnamedTemp ? ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (t.fd >= 0) return 0;
    if (g_unnamedTemp && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) return errno;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = randomName();
        t.fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (t.fd >= 0) {
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Gives the unnamed file a random name in the folder (a link cannot replace a file, a rename can).
int nameTemp(int dirFd, TempFile& t) {
    if (!t.name.empty()) return 0;
    const std::string proc = "/proc/self/fd/" + std::to_string(t.fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = randomName();
        if (::linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            t.name = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

void setWriteFaultForTesting(long long failAfterBytes) {
    g_failAfterBytes = failAfterBytes;
}

void setUnnamedTempForTesting(bool allowed) {
    g_unnamedTemp = allowed;
}

FileStamp fileStampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileStamp{};
    return stampOf(st);
}

bool changedOnDisk(const std::string& path, const FileStamp& stamp) {
    const FileStamp now = fileStampOf(path);
    if (!now.known || !stamp.known) return false;
    return now.device != stamp.device || now.inode != stamp.inode || now.size != stamp.size ||
           now.mtimeNs != stamp.mtimeNs;
}

WriteResult writeBudgetFile(LedgerState& st, const std::string& givenPath) {
    if (givenPath.empty()) return failure("No file name was given.");
    if (givenPath.front() != '/') return failure("\"" + givenPath + "\" is not a full path to a file.");
    std::string path = givenPath;
    // Saving through a link writes the file it names, not a new file in the link's place.
    if (const int err = resolveLinks(path); err != 0) return failure(describeError(err, givenPath, path));

    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string leaf = path.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return failure(path + " names a folder, not a file.");
    if (leaf.size() > NAME_MAX) return failure(describeError(ENAMETOOLONG, path, folder));

    struct stat fst {};
    if (::stat(folder.c_str(), &fst) != 0) return failure(describeError(errno, path, folder));
    if (!S_ISDIR(fst.st_mode)) return failure("The folder " + folder + " does not exist (it is a file).");

    struct stat old {};
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) return failure(path + " is a folder, not a file.");
    if (hadOld && !S_ISREG(old.st_mode)) return failure(path + " is not a plain file.");
    if (hadOld && old.st_nlink > 1)
        return failure(path + " has " + std::to_string(old.st_nlink) +
                       " names (hard links); saving would part it from the others. Save it under another name.");
    // A shared (sticky) folder lets only a file's owner, the folder's owner or root replace it; the rename
    // would be refused in the end, so say why before writing anything.
    const uid_t me = ::geteuid();
    if (hadOld && (fst.st_mode & S_ISVTX) && me != 0 && old.st_uid != me && fst.st_uid != me)
        return failure(path + " is read-only for you: it belongs to another user, and in the shared folder " + folder +
                       " each user may replace only their own files.");
    // Replacing goes through the folder, so the file's own permission must be asked for explicitly.
    if (hadOld && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return failure(
            path + " is read-only" +
            (errno == EROFS ? std::string(" (its disk is read-only).") : std::string(": you may not change it.")) +
            " Save it under another name.");

    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return failure(describeError(errno, path, folder));
    TempFile temp;
    if (const int err = openTemp(dirFd, temp); err != 0) {
        ::close(dirFd);
        return failure(describeError(err, path, folder));
    }
    auto abandon = [&](int err) {
        if (temp.fd >= 0) ::close(temp.fd);
        if (!temp.name.empty()) ::unlinkat(dirFd, temp.name.c_str(), 0);
        ::close(dirFd);
        return failure(describeError(err, path, folder));
    };

    int err = 0;
    long long written = 0;
    bool wrote = false;
    try {
        wrote = formatBudgetFile(
            st, [&](const char* data, std::size_t n) { return writeAll(temp.fd, data, n, written, err); });
    } catch (const std::bad_alloc&) {
        err = ENOMEM;
    }
    if (!wrote) return abandon(err);
    // Private until complete; only then the old file's group and mode (a chown clears set-id bits, so first).
    if (hadOld && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Only root may give the file back to its owner; anyone else keeps at least its group if allowed.
        if (::fchown(temp.fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(temp.fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // neither: the file stays the saver's, as any new file is
        }
    }
    // A household's money is private: a new file is its owner's alone (in the shared data folder too).
    const mode_t mode = hadOld ? old.st_mode & 07777 : 0600;
    if (::fchmod(temp.fd, mode) != 0) return abandon(errno);
    if (::fsync(temp.fd) != 0) return abandon(errno);
    if (const int e = nameTemp(dirFd, temp); e != 0) return abandon(e);
    struct stat now {};
    const bool haveStamp = ::fstat(temp.fd, &now) == 0;
    if (::close(temp.fd) != 0) {
        temp.fd = -1;
        return abandon(errno);
    }
    temp.fd = -1;
    if (::renameat(dirFd, temp.name.c_str(), dirFd, leaf.c_str()) != 0) return abandon(errno);
    temp.name.clear();
    // The rename itself reaches the disk only with the folder.
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL || errno == EROFS;
    err = errno;
    ::close(dirFd);
    if (!synced) return failure(describeError(err, path, folder));
    st.dirty = 0;
    st.budgetStamp = haveStamp ? stampOf(now) : fileStampOf(path);
    WriteResult ok;
    ok.ok = true;
    return ok;
}
