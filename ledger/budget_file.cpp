// The budget file: the reader (tokenizer fields in order, with its repairs reported), the byte-exact
// writer and the safe save.
#include <cerrno>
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

ReadReport readBudgetBuffer(LedgerState& st, std::string_view bytes) {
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
                // Room for the transactions the user adds, so the first Add does not copy them all.
                list.reserve(static_cast<std::size_t>(count.count) + static_cast<std::size_t>(count.count) / 8 + 16);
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
    ReadReport report = readBudgetBuffer(st, bytes.view());
    report.opened = opened;
    if (!opened) report.versionDiffers = false;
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

std::string_view trimView(const char* data, std::size_t n) {
    std::size_t b = 0, e = n;
    while (b < e && data[b] == ' ') ++b;
    while (e > b && data[e - 1] == ' ') --e;
    return std::string_view(data + b, e - b);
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
        q = putName(q, trimView(c.name.bytes.data(), c.name.bytes.size()));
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
        p = putName(p, trimView(t.name.bytes.data(), t.name.bytes.size()));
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
    case EIO: return "The disk reported an input/output error while writing " + path + ".";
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

}  // namespace

void setWriteFaultForTesting(long long failAfterBytes) {
    g_failAfterBytes = failAfterBytes;
}

WriteResult writeBudgetFile(LedgerState& st, const std::string& givenPath) {
    if (givenPath.empty()) return failure("No file name was given.");
    if (givenPath.front() != '/') return failure("\"" + givenPath + "\" is not a full path to a file.");
    std::string path = givenPath;

    // Saving through a link replaces the file it points at, not the link.
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string leaf = path.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return failure(path + " names a folder, not a file.");

    struct stat fst {};
    if (::stat(folder.c_str(), &fst) != 0) return failure(describeError(errno, path, folder));
    if (!S_ISDIR(fst.st_mode)) return failure("The folder " + folder + " does not exist (it is a file).");

    struct stat old {};
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && S_ISDIR(old.st_mode)) return failure(path + " is a folder, not a file.");
    if (hadOld && !S_ISREG(old.st_mode)) return failure(path + " is not a plain file.");

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + (folder == "/" ? "" : "/") + "." + leaf + ".saving-" + std::to_string(::getpid()) + "-" +
               std::to_string(attempt);
        // 0666 less the umask, as any new file gets; an old file's mode is put back below.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failure(describeError(errno, path, folder));
    }
    if (fd < 0) return failure("Could not create a temporary file in the folder " + folder + ".");

    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return failure(describeError(err, path, folder));
    };
    if (hadOld) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Only root may give the file back to its owner; anyone else keeps the file as theirs.
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)0;
        }
    }
    int err = 0;
    long long written = 0;
    const bool wrote =
        formatBudgetFile(st, [&](const char* data, std::size_t n) { return writeAll(fd, data, n, written, err); });
    if (!wrote) return abandon(err);
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return failure(describeError(err, path, folder));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return failure(describeError(err, path, folder));
    }
    // The rename itself reaches the disk only with the folder.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        const bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == EROFS;
        err = errno;
        ::close(dfd);
        if (!synced) return failure(describeError(err, path, folder));
    }
    st.dirty = 0;
    WriteResult ok;
    ok.ok = true;
    return ok;
}
