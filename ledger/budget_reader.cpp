// The budget file's reader: the tokenizer's fields in order, each repair reported.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <sys/mman.h>

#include "ledger/digest.h"
#include "ledger/file_fields.h"
#include "ledger/threads.h"

using namespace ledger_detail;

namespace {

// A record that is really there holds five number fields, each of a digit at least and each ended by a
// comma or a line end: ten bytes, five of them not blanks or line ends. A count above what the rest of the
// file could hold is not believed, so blanks after a count line cost no memory for records that are not
// there, and the records believed take at most 7.2 bytes of memory for a byte of the file.
constexpr std::size_t kMinSolidBytes = 5;
constexpr std::size_t kMinRecordBytes = 10;

bool couldHold(const FieldReader& in, int count) {
    if (count <= 16) return true;
    const auto beyond = static_cast<std::size_t>(count) - 16;
    return beyond * kMinRecordBytes <= in.remaining() && in.holdsSolidBytes(beyond * kMinSolidBytes);
}

bool isSolid(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

// With a count not believed, records are read while the rest of the file could hold one, and no more
// than its bytes could hold when the count was read: records of bare line ends before a few solid bytes
// would otherwise each cost a scan of the rest and memory for a record that is not there.
class PresentRecords {
  public:
    explicit PresentRecords(const FieldReader& in) : seen_(in.position()) {
        for (const char* p = seen_; p < in.dataEnd(); ++p) solid_ += isSolid(*p);
        left_ = 16 + std::min(in.remaining() / kMinRecordBytes, solid_ / kMinSolidBytes);
    }
    bool another(const FieldReader& in) {
        for (; seen_ < in.position(); ++seen_) solid_ -= isSolid(*seen_);
        if (left_ == 0 || !in.hasMore() || solid_ < kMinSolidBytes) return false;
        --left_;
        return true;
    }
    // The most records another() may yet allow.
    std::size_t most() const { return left_; }

  private:
    const char* seen_;
    std::size_t solid_ = 0;
    std::size_t left_ = 0;
};

// A number field; one that holds no number reads as 0, and says so.
template <class Where>
[[gnu::always_inline]] inline double numberField(FieldReader& in, RepairLog& log, const Where& where,
                                                 const char* what) {
    const double v = in.number();
    if (in.noNumber()) [[unlikely]]
        log.add(where() + ": the " + what + " holds no number; read as 0.");
    return v;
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
    auto place = [&] { return where; };
    c.id = toInt32(numberField(in, log, place, "id"), note);
    if (!note.empty()) log.add(where + ": the id " + note + ".");
    c.goal = toInt32(numberField(in, log, place, "goal"), note);
    if (!note.empty()) log.add(where + ": the goal " + note + ".");
    const char* flags[] = {"flag Essential", "flag Fixed", "flag Automatic"};
    std::uint8_t* slots[] = {&c.essential, &c.fixed, &c.automatic};
    for (int k = 0; k < 3; ++k) {
        *slots[k] = lowByte(numberField(in, log, place, flags[k]), note);
        if (!note.empty()) log.add(where + ": the " + flags[k] + " " + note + ".");
    }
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

// Split j of t; past the fourth its fields are read so the fields after it stay in place, then dropped.
template <class Where>
void readSplit(FieldReader& in, TransactionRecord& t, int j, int catalogCount, const Where& transaction,
               RepairLog& log) {
    std::string note;
    auto where = [&] { return transaction() + ", split " + std::to_string(j); };
    if (j > 4) {
        in.number();
        in.number();
        return;
    }
    std::uint8_t id = lowByte(numberField(in, log, where, "category"), note);
    if (!note.empty()) log.add(where() + ": the category " + note + ".");
    const float part = static_cast<float>(numberField(in, log, where, "amount"));
    if (id > catalogCount) {
        log.add(where() + ": the category id " + std::to_string(id) + " is not in its catalog of " +
                std::to_string(catalogCount) + "; read as 1.");
        id = 1;
    }
    t.splitCat(j) = id;
    if (std::isfinite(part)) {
        t.splitAmt(j) = part;
    } else {
        log.add(where() + ": the amount is out of range; read as 0.");
        t.splitAmt(j) = 0;
    }
}

void readTransaction(FieldReader& in, TransactionRecord& t, int index, int expenseCount, int incomeCount,
                     RepairLog& log) {
    std::string note;
    // Messages are built only when something is wrong: this runs a million times for a big file.
    auto where = [index] { return "Transaction " + std::to_string(index); };
    t.date = toInt32(numberField(in, log, where, "date"), note);
    if (!note.empty()) log.add(where() + ": the date " + note + ".");
    const std::string_view name = in.text();
    t.name.set(name);
    if (name.size() > 40) noteCut(log, where(), name, 40);
    const double amount = numberField(in, log, where, "amount");
    t.amount = static_cast<float>(amount);
    if (!std::isfinite(t.amount)) {
        log.add(where() + ": the amount " + shortNumber(amount) + " is out of range; read as 0.");
        t.amount = 0;
    }
    t.payment = lowByte(numberField(in, log, where, "payment"), note);
    if (!note.empty()) log.add(where() + ": the payment " + note + ".");
    t.kind = lowByte(numberField(in, log, where, "kind"), note);
    if (!note.empty()) log.add(where() + ": the kind " + note + ".");
    const double rawSplits = numberField(in, log, where, "split count");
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
    for (int j = 1; j <= splits; ++j) readSplit(in, t, j, catalogCount, where, log);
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

CountRead readCount(FieldReader& in, const char* what, RepairLog& log) {
    std::string note;
    const double raw = in.number();
    if (in.noNumber()) log.add(std::string("The count of ") + what + " holds no number; read as 0.");
    int n = toInt32(raw, note);
    if (!note.empty()) log.add(std::string("The count of ") + what + " " + note + ".");
    CountRead c;
    if (n < 0) {
        log.add(std::string("The count of ") + what + " is negative (" + std::to_string(n) + "); read as 0.");
        n = 0;
    }
    c.count = n;
    c.believed = couldHold(in, n);
    return c;
}

std::string budgetCatalogEnded(int, const char* kindName) {
    return std::string("The file ended inside the ") + kindName + " categories; the missing fields read as 0 or empty.";
}

int readCatalog(FieldReader& in, Array1<CategoryRecord>& cats, CountRead count, const char* kindName, RepairLog& log,
                const CatalogForm& form) {
    std::vector<CategoryRecord>& v = cats.raw();
    v.clear();
    // Each name takes at least one byte; the rest of the file is what is left after the catalogs before.
    if (form.namesOnly) count.believed = static_cast<std::size_t>(count.count) <= in.remaining() + 16;
    if (count.believed) {
        v.resize(static_cast<std::size_t>(count.count));
    } else {
        log.add(std::string(form.announces) + std::to_string(count.count) + " " + kindName +
                " categories, more than it could hold; " + form.onlyPresent);
    }
    int present = 0;
    in.clearHitEnd();
    std::optional<PresentRecords> fits;
    if (!count.believed && !form.namesOnly) fits.emplace(in);
    for (int i = 1; i <= count.count; ++i) {
        if (!count.believed) {
            if (fits ? !fits->another(in) : !in.hasMore()) break;
            v.emplace_back();
        }
        CategoryRecord& c = v[static_cast<std::size_t>(i - 1)];
        const std::string where = std::string(1, static_cast<char>(std::toupper(kindName[0]))) + (kindName + 1) +
                                  " category " + std::to_string(i);
        if (form.namesOnly) {
            const std::string_view name = in.text();
            c.name.set(name);
            noteCut(log, where, name, 29);
            c.id = i;
        } else {
            readCategory(in, c, where, log);
        }
        ++present;
    }
    if (count.believed && in.hitEnd()) log.add(form.ended(count.count, kindName));
    return count.believed ? count.count : present;
}

void noteIgnoredAfterEnd(const FieldReader& in, RepairLog& log) {
    if (in.ignoredAfterEnd() > 0)
        log.add(std::to_string(in.ignoredAfterEnd()) + " byte" + (in.ignoredAfterEnd() == 1 ? "" : "s") +
                " after the end-of-file mark (Ctrl-Z) were ignored.");
}

}  // namespace ledger_detail

namespace {

// The announced transactions: on several cores when the count is believed, else one by one while the
// file holds more.
void readTransactionList(LedgerState& st, FieldReader& in, const CountRead& count, bool releaseRead,
                         const std::atomic<const char*>* releasableTo, RepairLog& log, bool& endTold) {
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
    if (count.believed)
        present = readTransactionsInParallel(in, list, count.count, st.expenseCount, st.incomeCount, releaseRead, log,
                                             releasableTo);
    std::optional<PresentRecords> fits;
    if (!count.believed) {
        // Room for all the file could hold at once: growing by doubling would cost up to twice that.
        fits.emplace(in);
        list.reserve(std::min(static_cast<std::size_t>(count.count), fits->most()));
    }
    for (int i = present + 1; i <= count.count; ++i) {
        if (fits && !fits->another(in)) break;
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
}

// `releaseRead`: the bytes are a private anonymous mapping whose pages may be dropped once read, up to
// `releasableTo` when it is given.
ReadReport readBudgetBytes(LedgerState& st, std::string_view bytes, bool releaseRead,
                           const std::atomic<const char*>* releasableTo = nullptr) {
    ReadReport report;
    report.opened = true;
    {
        RepairLog log(report.repairs);
        FieldReader in(bytes);
        bool endTold = false;  // where the file ended short is said once, at the first place it shows
        const bool empty = !in.hasMore();
        const std::string_view version = in.text();
        report.versionDiffers = version != kVersion;

        const CountRead expenses = readCount(in, "expense categories", log);
        const CountRead incomes = readCount(in, "income categories", log);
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
        const CountRead count = readCount(in, "transactions", log);
        if (in.hitEnd() && !endTold) {
            log.add("The file ended before its transaction count line; no transactions were read.");
            endTold = true;
        }
        if (count.count != 0) {
            readTransactionList(st, in, count, releaseRead, releasableTo, log, endTold);
        } else {
            st.transactionCount = 0;  // the array itself is left as it was
        }
        if (in.hasMore()) log.add("There is more in the file after the last transaction; it was ignored.");
        // Every line the writer writes ends in CR LF: without one the last field may have been cut.
        if (!endTold && !in.endsInLineEnd())
            log.add(
                "The file ends inside a record (its last line has no line end); the last field may be cut "
                "short.");
        noteIgnoredAfterEnd(in, log);
        checkIds(st, log);
        report.repairCount = log.count();
    }
    st.dirty = 0;
    rebuildIndexMaps(st);
    return report;
}

}  // namespace

namespace {

// The digest of the bytes, a megabyte at a time, telling how far it has come.
std::uint64_t digestInSteps(std::string_view bytes, std::atomic<const char*>& done) {
    ContentDigest d;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 20);
        d.add(bytes.data() + at, n);
        at += n;
        done.store(bytes.data() + at, std::memory_order_release);
    }
    return d.value();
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
    // The digest is taken on a core of its own beside the reader, which drops no page it has not passed;
    // with one core, or no thread to be had, before the reader.
    std::atomic<const char*> digested{bytes.view().data()};
    HelperThreads digestThread;
    const bool beside = usableCores() >= 2 && bytes.size >= (8u << 20) && digestThread.start(1, [&](std::size_t) {
        stamp.digest = digestInSteps(bytes.view(), digested);
    });
    if (!beside) stamp.digest = contentDigest(bytes.view());
    stamp.hasDigest = true;
    // Read into a state of its own, so a file too big for the memory left changes nothing.
    try {
        LedgerState fresh;
        report = readBudgetBytes(fresh, bytes.view(), bytes.mapped(), beside ? &digested : nullptr);
        digestThread.join();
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
