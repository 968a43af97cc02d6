// The budget file's writer: the exact bytes of a ledger, formatted a buffer at a time.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "ledger/budget_writer.h"
#include "ledger/file_fields.h"
#include "ledger/threads.h"

using namespace ledger_detail;

namespace {

// The file is formatted into a buffer of 1 MB that is handed on whenever it fills, so a save of a big
// ledger needs no second copy of the file in memory. Room is checked per record, not per character.
class Out {
  public:
    using Sink = ByteSink;
    // A small ledger gets a small buffer; `hint` is about the size of the whole file.
    Out(Sink sink, const ByteTap* tap, std::size_t hint)
        : sink_(std::move(sink)),
          tap_(tap),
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
        if (ok_ && used_ > 0) {
            ok_ = sink_(buf_.get(), used_);
            if (ok_ && tap_) (*tap_)(buf_.get(), used_);
        }
        used_ = 0;
        return ok_;
    }

  private:
    static constexpr std::size_t kMinSize = 4096;  // well above the longest record
    static constexpr std::size_t kMaxSize = 1 << 20;
    Sink sink_;
    const ByteTap* tap_;
    std::size_t size_;
    std::unique_ptr<char[]> buf_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

// Most fields are one or two digits, dates eight.
char* putInt(char* p, long long v) {
    if (v >= 0 && v < 10) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    if (v >= 10 && v < 100) return putDigitPair(p, static_cast<unsigned>(v));
    if (v >= 10000000 && v < 100000000) {
        const auto u = static_cast<unsigned>(v);
        putDigitPair(p, u / 1000000);
        putDigitPair(p + 2, u / 10000 % 100);
        putDigitPair(p + 4, u / 100 % 100);
        putDigitPair(p + 6, u % 100);
        return p + 8;
    }
    return std::to_chars(p, p + 24, v).ptr;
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

std::uint64_t load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Whether any byte of x is zero.
bool anyZeroByte(std::uint64_t x) {
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// A transaction's name, 40 bytes padded with blanks: found and copied a word at a time.
char* putName(char* p, const FixedText<40>& name) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull, kQuotes = 0x2222222222222222ull,
                            kEnds = 0x1a1a1a1a1a1a1a1aull;
    const char* bytes = name.bytes.data();
    std::size_t end = 0;  // one past the last byte that is not a blank
    bool odd = false;     // a double quote or a Ctrl-Z somewhere
    for (std::size_t at = 0; at < 40; at += 8) {
        const std::uint64_t w = load64(bytes + at);
        if (const std::uint64_t solid = w ^ kBlanks; solid != 0)
            end = at + 8 - static_cast<std::size_t>(__builtin_clzll(solid) / 8);
        odd = odd || anyZeroByte(w ^ kQuotes) || anyZeroByte(w ^ kEnds);
    }
    if (odd || bytes[0] == ' ') return putName(p, trimBlanksView(std::string_view(bytes, end)));
    *p = '"';
    std::memcpy(p + 1, bytes, 40);
    p[end + 1] = '"';
    return p + end + 2;
}

int clampCount(int count, int size) {
    return count < 0 ? 0 : count > size ? size : count;
}

// The longest a transaction's lines can be: its header and four splits.
constexpr std::size_t kMaxTransactionBytes = 12 + 42 + kMaxAmountChars + 3 * 4 + 2 + 4 * (4 + kMaxAmountChars + 2) + 8;

char* putTransaction(char* p, const TransactionRecord& t) {
    const int splits = t.splitCount > 4 ? 4 : t.splitCount;
    p = putInt(p, t.date);
    *p++ = ',';
    p = putName(p, t.name);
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
    return p;
}

char* putCategory(char* p, const CategoryRecord& c) {
    p = putName(p, trimBlanksView(std::string_view(c.name.bytes.data(), c.name.bytes.size())));
    *p++ = ',';
    p = putInt(p, c.id);
    *p++ = ',';
    p = putInt(p, c.goal);
    *p++ = ',';
    p = putInt(p, c.essential);
    *p++ = ',';
    p = putInt(p, c.fixed);
    *p++ = ',';
    p = putInt(p, c.automatic);
    return putCrLf(p);
}

// The lines before the transactions: the version, the counts, both catalogs and the transaction count.
void putHead(Out& out, const LedgerState& st, int expenses, int incomes, int count) {
    out.need(64);
    char* p = out.at();
    p = putText(p, "\"");
    p = putText(p, kVersion);
    p = putText(p, "\"\r\n");
    p = putInt(p, expenses);
    *p++ = ',';
    p = putInt(p, incomes);
    out.advance(putCrLf(p));
    for (int i = 1; i <= expenses + incomes; ++i) {
        out.need(29 + 2 + 5 * 13 + 8);
        out.advance(putCategory(out.at(), i <= expenses ? st.expenseCategories(i) : st.incomeCategories(i - expenses)));
    }
    out.need(16);
    out.advance(putCrLf(putInt(out.at(), count)));
}

// The transactions formatted a chunk at a time on this thread and its helpers. Whoever finishes the chunk
// that is next in the file hands the ready ones to the sink in order, so no thread waits to write and a
// thread that is held up holds up only the chunks after it. The tap takes the chunks in the same order
// the same way, on another thread where one is free, so the sink never waits for it.
class ChunkedFormat {
  public:
    ChunkedFormat(const TransactionRecord* records, int count, const ByteSink& sink, const ByteTap* tap,
                  std::size_t threads)
        : records_(records),
          count_(count),
          sink_(sink),
          tap_(tap),
          threads_(threads),
          chunks_((static_cast<std::size_t>(count) + kChunk - 1) / kChunk),
          slots_(kSlotsEach * threads) {}
    ~ChunkedFormat() { abandon(); }
    // False when a helper could not be started; then nothing was handed to the sink.
    bool start();
    // Stops the helpers without handing on anything more.
    void abandon();
    // Formats and hands on every chunk; false when the sink refused one.
    bool finish();

  private:
    static constexpr std::size_t kChunk = 8192;
    // Chunks a thread may be ahead of the disk. The disk takes them one after another, so a thread the
    // system holds back for a while holds up the rest only once these are used up: at 1,000,000
    // transactions six a thread (about 20 MB on eight) kept the others going where three did not.
    static constexpr std::size_t kSlotsEach = 6;
    struct Slot {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t chunk = SIZE_MAX;  // the chunk it holds, ready to hand on
    };
    // One of the two that take the chunks in order: the sink, and the tap.
    struct Taker {
        std::size_t done = 0;  // chunks taken
        bool busy = false;     // a thread hands chunks to it now
    };
    void work();
    void format(std::size_t k, Slot& slot);
    void handOn(std::unique_lock<std::mutex>& hold);
    bool takeReady(std::unique_lock<std::mutex>& hold, Taker& taker, bool isSink);
    // Chunks every taker has had: their slots may take new ones.
    std::size_t released() const { return tap_ ? std::min(written_.done, tapped_.done) : written_.done; }

    const TransactionRecord* records_;
    const int count_;
    const ByteSink& sink_;
    const ByteTap* tap_;
    const std::size_t threads_, chunks_;
    std::vector<Slot> slots_;
    std::atomic<std::size_t> next_{0};
    std::mutex lock_;
    std::condition_variable changed_;
    int go_ = 0;  // 1: every helper started; 2: stop
    Taker written_, tapped_;
    bool failed_ = false;
    std::exception_ptr error_;  // thrown on a helper (no memory), thrown again by finish
    HelperThreads helpers_;
};

bool ChunkedFormat::start() {
    const bool started = helpers_.start(threads_ - 1, [this](std::size_t) { work(); });
    {
        const std::lock_guard<std::mutex> hold(lock_);
        go_ = started ? 1 : 2;
    }
    changed_.notify_all();
    if (!started) helpers_.join();
    return started;
}

void ChunkedFormat::format(std::size_t k, Slot& slot) {
    const std::size_t from = k * kChunk;
    const std::size_t to = std::min(from + kChunk, static_cast<std::size_t>(count_));
    if (!slot.bytes) slot.bytes = std::make_unique_for_overwrite<char[]>(kChunk * kMaxTransactionBytes);
    char* p = slot.bytes.get();
    for (std::size_t i = from; i < to; ++i) p = putTransaction(p, records_[i]);
    slot.size = static_cast<std::size_t>(p - slot.bytes.get());
}

// Called with the lock held; hands the ready chunks in order to `taker` unless another thread already
// does. True when it handed on any.
bool ChunkedFormat::takeReady(std::unique_lock<std::mutex>& hold, Taker& taker, bool isSink) {
    if (taker.busy) return false;
    taker.busy = true;
    bool any = false;
    while (!failed_ && taker.done < chunks_ && slots_[taker.done % slots_.size()].chunk == taker.done) {
        const Slot& slot = slots_[taker.done % slots_.size()];
        hold.unlock();
        bool ok = false;
        try {
            if (isSink) {
                ok = sink_(slot.bytes.get(), slot.size);
            } else {
                (*tap_)(slot.bytes.get(), slot.size);
                ok = true;
            }
        } catch (...) {
            hold.lock();
            error_ = std::current_exception();
            hold.unlock();
        }
        hold.lock();
        if (ok)
            ++taker.done;
        else
            failed_ = true;
        any = true;
        changed_.notify_all();
    }
    taker.busy = false;
    return any;
}

// Called with the lock held: the sink first, then the tap, then again while either took chunks that
// came meanwhile.
void ChunkedFormat::handOn(std::unique_lock<std::mutex>& hold) {
    for (bool again = true; again;) {
        again = takeReady(hold, written_, true);
        if (tap_) again = takeReady(hold, tapped_, false) || again;
    }
}

void ChunkedFormat::work() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return go_ != 0; });
    if (go_ != 1) return;
    hold.unlock();
    for (std::size_t k; (k = next_.fetch_add(1)) < chunks_;) {
        Slot& slot = slots_[k % slots_.size()];
        hold.lock();
        changed_.wait(hold, [&] { return failed_ || k < released() + slots_.size(); });
        if (failed_) return;
        hold.unlock();
        try {
            format(k, slot);
        } catch (...) {
            hold.lock();
            error_ = std::current_exception();
            failed_ = true;
            changed_.notify_all();
            return;
        }
        hold.lock();
        slot.chunk = k;
        handOn(hold);
        hold.unlock();
    }
}

void ChunkedFormat::abandon() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        failed_ = true;
        if (go_ == 0) go_ = 2;
    }
    changed_.notify_all();
    helpers_.join();
}

bool ChunkedFormat::finish() {
    work();
    {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return failed_ || released() == chunks_; });
    }
    helpers_.join();
    if (error_) std::rethrow_exception(error_);
    return !failed_;
}

// Below this many transactions one thread formats them faster than several start.
constexpr int kChunkedFrom = 50000;

}  // namespace

bool ledger_detail::formatBudgetFile(const LedgerState& st, const ByteSink& sink, const ByteTap* tap) {
    const int expenses = clampCount(st.expenseCount, st.expenseCategories.size());
    const int incomes = clampCount(st.incomeCount, st.incomeCategories.size());
    const int count = clampCount(st.transactionCount, st.transactions.size());
    const TransactionRecord* records = st.transactions.raw().data();
    const std::size_t threads =
        g_settings.threads != 0 ? g_settings.threads : std::min<unsigned>(static_cast<unsigned>(usableCores()), 8);
    Out out(sink, tap, 64 + static_cast<std::size_t>(expenses + incomes) * 40 + static_cast<std::size_t>(count) * 64);
    putHead(out, st, expenses, incomes, count);
    if (count >= kChunkedFrom && threads >= 2) {
        // The head goes first: the helpers hand on chunks as soon as they are ready. A thread that cannot
        // be started leaves the formatting to this one.
        if (!out.flush()) return false;
        ChunkedFormat chunked(records, count, sink, tap, threads);
        if (chunked.start()) return chunked.finish();
    }
    for (int i = 0; i < count; ++i) {
        out.need(kMaxTransactionBytes);
        out.advance(putTransaction(out.at(), records[i]));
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
