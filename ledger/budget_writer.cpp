// The budget file's writer: the exact bytes of a ledger, formatted a buffer at a time.
#include <algorithm>
#include <charconv>
#include <memory>

#include "ledger/budget_writer.h"
#include "ledger/file_fields.h"

using namespace ledger_detail;

namespace {

// The file is formatted into a buffer of 1 MB that is handed on whenever it fills, so a save of a big
// ledger needs no second copy of the file in memory. Room is checked per record, not per character.
class Out {
  public:
    using Sink = ByteSink;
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

}  // namespace

bool ledger_detail::formatBudgetFile(const LedgerState& st, const ByteSink& sink) {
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

std::string budgetFileBytes(const LedgerState& st) {
    std::string bytes;
    bytes.reserve(64 + static_cast<std::size_t>(std::max(st.transactionCount, 0)) * 56);
    formatBudgetFile(st, [&](const char* data, std::size_t n) {
        bytes.append(data, n);
        return true;
    });
    return bytes;
}
