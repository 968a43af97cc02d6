// Reading the transactions of a big budget file on several cores, each byte parsed once. The tokenizer
// keeps no state between transactions but its place in the file, so a reader started where a transaction
// starts reads exactly what the single pass reads from there. The file is cut at header lines, and each
// piece's double quotes are counted first (every header holds one quoted name, nothing else holds a
// quote), which says where each piece's records go. Each piece is then parsed straight into its records.
// A piece that held exactly the records counted for it and ended where the next begins was cut right;
// from the first one that was not (a cut inside a name with line breaks, fields that shift), the single
// pass reads on. Repairs are told in file order, as the single pass tells them.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>
#include <sys/mman.h>

#include "ledger/file_fields.h"
#include "ledger/threads.h"

namespace ledger_detail {

ParallelReading g_settings;
std::atomic<long long> g_parallelReads{0};

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kHuge = 2u << 20;

// Whether a transaction header starts at p: a whole number, a comma and a quoted name. Split lines have
// no quote there.
bool headerAt(const char* p, const char* end) {
    const char* q = p;
    if (q < end && *q == '-') ++q;
    const char* digits = q;
    while (q < end && *q >= '0' && *q <= '9' && q - digits <= 10) ++q;
    return q > digits && q - digits <= 10 && q + 1 < end && q[0] == ',' && q[1] == '"';
}

// The byte that ends the lines: LF (after a CR or alone), or CR in a file whose lines end in CR alone.
// 0 when no line end is near.
char lineEndOf(const char* p, const char* end) {
    const char* limit = std::min(end, p + (1 << 16));
    for (; p < limit; ++p) {
        if (*p == '\n') return '\n';
        if (*p == '\r') return p + 1 < end && p[1] == '\n' ? '\n' : '\r';
    }
    return 0;
}

// The start of the first header line after `from`; null when none is near.
const char* headerLineAfter(const char* from, const char* end, char lineEnd) {
    const char* limit = std::min(end, from + (1 << 16));
    for (const char* p = from; p < limit;) {
        const void* q = std::memchr(p, lineEnd, static_cast<std::size_t>(limit - p));
        if (!q) return nullptr;
        p = static_cast<const char*>(q) + 1;
        if (headerAt(p, end)) return p;
    }
    return nullptr;
}

// The double quotes in [p, end), eight bytes at a time.
std::size_t quotesIn(const char* p, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7f7f7f7f7f7f7f7full;
    std::size_t n = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        x ^= kOnes * '"';  // a quote becomes a zero byte
        const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        n += static_cast<std::size_t>(bytesSet(zero));
    }
    for (; p < end; ++p) n += *p == '"';
    return n;
}

// Asks the kernel for the pages of [from, to) now, on the calling core (a no-op for present pages).
void populate(const void* from, const void* to) {
#ifdef MADV_POPULATE_WRITE
    const auto a = reinterpret_cast<std::uintptr_t>(from) & ~(kPage - 1);
    const auto b = reinterpret_cast<std::uintptr_t>(to);
    if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)to;
#endif
}

struct Piece {
    const char* start = nullptr;
    int count = 0;  // transactions counted in it
    int first = 0;  // its first transaction's place in the list, from 0
    bool right = false;
    const char* lastStart = nullptr;  // where its last transaction starts
    const char* stop = nullptr;
    std::vector<std::string> lines;
    std::size_t repairs = 0;
};

class PiecewiseRead {
  public:
    PiecewiseRead(FieldReader& in, std::vector<TransactionRecord>& list, int count, int expenseCount, int incomeCount,
                  bool releaseRead, const std::atomic<const char*>* releasableTo)
        : in_(in),
          list_(list),
          count_(count),
          expenseCount_(expenseCount),
          incomeCount_(incomeCount),
          releaseRead_(releaseRead),
          releasableTo_(releasableTo),
          begin_(in.position()),
          end_(in.dataEnd()) {}

    // The transactions read, a prefix of all of them; `in` is left after them.
    int run(std::size_t threads, RepairLog& log);

  private:
    bool cut(std::size_t wanted);
    bool count(std::size_t threads);
    bool parse(std::size_t threads);
    void parsePiece(Piece& piece);
    void parsePieces();
    void makeRecords(std::size_t k);
    void finished(std::size_t k);
    int keepRightPrefix(RepairLog& log);

    FieldReader& in_;
    std::vector<TransactionRecord>& list_;
    const int count_, expenseCount_, incomeCount_;
    const bool releaseRead_;
    const std::atomic<const char*>* const releasableTo_;
    const char* const begin_;
    const char* const end_;
    std::vector<Piece> pieces_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    // The records are made in order, each piece's once its reader has faulted in their pages; a reader
    // waits for its piece's. Nothing is parsed before every helper has started (go_ 1; 2: stop).
    std::mutex madeLock_;
    std::condition_variable madeChanged_;
    int go_ = 0;
    std::vector<char> populated_;
    std::size_t made_ = 0;
    // The bytes before the first piece not read right are dropped once read.
    std::mutex readLock_;
    std::vector<char> done_;
    std::size_t readPrefix_ = 0;
    std::uintptr_t releasedTo_ = 0;
};

// Cuts at header lines about evenly; false when there is nothing to cut.
bool PiecewiseRead::cut(std::size_t wanted) {
    const char lineEnd = lineEndOf(begin_, end_);
    if (lineEnd == 0) return false;
    const auto bytes = static_cast<std::size_t>(end_ - begin_);
    pieces_.reserve(wanted);
    pieces_.emplace_back().start = begin_;
    for (std::size_t k = 1; k < wanted; ++k) {
        const char* at = headerLineAfter(begin_ + bytes / wanted * k, end_, lineEnd);
        if (!at) return false;
        if (at <= pieces_.back().start) continue;  // pieces of long lines may share a cut
        pieces_.emplace_back().start = at;
    }
    return pieces_.size() >= 2;
}

// Counts each piece's transactions; false when they do not add up to the file's count.
bool PiecewiseRead::count(std::size_t threads) {
    auto work = [&](std::size_t) {
        for (std::size_t k; !stop_.load(std::memory_order_relaxed) && (k = next_.fetch_add(1)) < pieces_.size();) {
            const char* to = k + 1 < pieces_.size() ? pieces_[k + 1].start : end_;
            const std::size_t quotes = quotesIn(pieces_[k].start, to);
            pieces_[k].count = quotes % 2 == 0 ? static_cast<int>(quotes / 2) : -1;
        }
    };
    HelperThreads helpers;
    if (!helpers.start(threads - 1, work)) stop_ = true;
    work(0);
    helpers.join();
    if (stop_) return false;
    long long total = 0;
    for (Piece& p : pieces_) {
        if (p.count < 0) return false;
        p.first = static_cast<int>(total);
        total += p.count;
    }
    return total == count_;
}

void PiecewiseRead::parsePiece(Piece& piece) {
    FieldReader r = in_.startingAt(piece.start);
    RepairLog log(piece.lines);
    TransactionRecord* records = list_.data() + piece.first;
    piece.lastStart = piece.start;
    for (int i = 0; i < piece.count; ++i) {
        piece.lastStart = r.position();
        readOneTransaction(r, records[i], piece.first + i + 1, expenseCount_, incomeCount_, log);
    }
    piece.stop = r.position();
    const std::size_t k = static_cast<std::size_t>(&piece - pieces_.data());
    piece.right = !r.hitEnd() && (k + 1 == pieces_.size() || piece.stop == pieces_[k + 1].start);
    piece.repairs = log.count();
    log.forgetDropped();
}

// Makes the records of every piece whose pages are present, in order, and waits for piece k's.
void PiecewiseRead::makeRecords(std::size_t k) {
    std::unique_lock<std::mutex> hold(madeLock_);
    populated_[k] = 1;
    const std::size_t before = made_;
    for (; made_ < pieces_.size() && populated_[made_]; ++made_)
        list_.resize(static_cast<std::size_t>(pieces_[made_].first + pieces_[made_].count));
    if (made_ != before) madeChanged_.notify_all();
    madeChanged_.wait(hold, [&] { return made_ > k; });
}

// Drops the bytes before the first piece not yet read right, in whole huge pages (the buffer asks for
// them; dropping part of one splits it, which costs more than the read). The last transaction's bytes
// stay: the check of the file's last line end may look back into them.
void PiecewiseRead::finished(std::size_t k) {
    const std::lock_guard<std::mutex> hold(readLock_);
    done_[k] = pieces_[k].right ? 1 : 0;
    while (readPrefix_ < pieces_.size() && done_[readPrefix_] == 1) ++readPrefix_;
    if (!releaseRead_) return;
    const char* safe = readPrefix_ == pieces_.size() ? pieces_.back().lastStart : pieces_[readPrefix_].start;
    std::uintptr_t to = reinterpret_cast<std::uintptr_t>(safe) & ~(kHuge - 1);
    if (releasableTo_)
        to = std::min(to,
                      reinterpret_cast<std::uintptr_t>(releasableTo_->load(std::memory_order_acquire)) & ~(kHuge - 1));
    if (to <= releasedTo_) return;
    ::madvise(reinterpret_cast<void*>(releasedTo_), to - releasedTo_, MADV_DONTNEED);
    releasedTo_ = to;
}

void PiecewiseRead::parsePieces() {
    {
        std::unique_lock<std::mutex> hold(madeLock_);
        madeChanged_.wait(hold, [&] { return go_ != 0; });
        if (go_ != 1) return;
    }
    for (std::size_t k; (k = next_.fetch_add(1)) < pieces_.size();) {
        // This thread faults in its piece's records, so the kernel clears their pages on every core and
        // making them is only the writing.
        TransactionRecord* records = list_.data() + pieces_[k].first;
        populate(records, records + pieces_[k].count);
        makeRecords(k);
        try {
            parsePiece(pieces_[k]);
        } catch (...) {
            // No memory for a repair line, say: the single pass reads this piece again on the calling
            // thread, where running out of memory is told as such.
            pieces_[k].right = false;
        }
        finished(k);
    }
}

// Parses on this thread and its helpers; false when a helper could not start (then nothing was parsed).
bool PiecewiseRead::parse(std::size_t threads) {
    next_ = 0;
    done_.assign(pieces_.size(), 0);
    populated_.assign(pieces_.size(), 0);
    releasedTo_ = (reinterpret_cast<std::uintptr_t>(begin_) + kHuge - 1) & ~(kHuge - 1);
    HelperThreads helpers;
    const bool started = helpers.start(threads - 1, [&](std::size_t) { parsePieces(); });
    {
        const std::lock_guard<std::mutex> hold(madeLock_);
        go_ = started ? 1 : 2;
        madeChanged_.notify_all();
    }
    if (started) parsePieces();
    helpers.join();
    return started;
}

// Keeps the records and repairs of the pieces read right up to the first that was not.
int PiecewiseRead::keepRightPrefix(RepairLog& log) {
    std::size_t right = 0;
    while (right < pieces_.size() && pieces_[right].right) {
        log.addAll(pieces_[right].lines, pieces_[right].repairs);
        ++right;
    }
    if (right == pieces_.size()) {
        in_.seek(pieces_.back().stop);
        return count_;
    }
    list_.resize(static_cast<std::size_t>(pieces_[right].first));
    in_.seek(pieces_[right].start);
    return pieces_[right].first;
}

int PiecewiseRead::run(std::size_t threads, RepairLog& log) {
    // Several pieces a thread, so the records are made and the bytes dropped a little at a time.
    const std::size_t bytes = static_cast<std::size_t>(end_ - begin_);
    const std::size_t minPiece = std::max<std::size_t>(g_settings.minPieceBytes, 1);
    if (!cut(std::min<std::size_t>(threads * 8, bytes / minPiece))) return 0;
    if (!count(threads) || !parse(threads)) return 0;
    const int read = keepRightPrefix(log);
    if (read == count_) ++g_parallelReads;
    return read;
}

}  // namespace

int readTransactionsInParallel(FieldReader& in, std::vector<TransactionRecord>& list, int count, int expenseCount,
                               int incomeCount, bool releaseRead, RepairLog& log,
                               const std::atomic<const char*>* releasableTo) {
    const ParallelReading settings = g_settings;
    if (!settings.enabled || count < settings.minTransactions || list.capacity() < static_cast<std::size_t>(count))
        return 0;
    const unsigned cores = settings.threads != 0 ? settings.threads : static_cast<unsigned>(usableCores());
    const std::size_t bytes = static_cast<std::size_t>(in.dataEnd() - in.position());
    const std::size_t threads =
        std::min<std::size_t>({cores, settings.maxPieces, bytes / std::max<std::size_t>(settings.minPieceBytes, 1)});
    if (threads < 2) return 0;
    PiecewiseRead read(in, list, count, expenseCount, incomeCount, releaseRead, releasableTo);
    return read.run(threads, log);
}

}  // namespace ledger_detail

void setParallelReadingForTesting(const ParallelReading& settings) {
    ledger_detail::g_settings = settings;
}

long long parallelReadsForTesting() {
    return ledger_detail::g_parallelReads.load();
}
