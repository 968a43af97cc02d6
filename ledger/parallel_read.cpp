// Reading the transactions of a big budget file on several cores. The tokenizer keeps no state between
// transactions but its place in the file, so a reader started where a transaction starts reads exactly
// what the single pass reads from there. The file is cut at header lines; each piece is read up to the
// next cut, and the cuts are kept only if every piece ends exactly on the next one. Any repair, short
// file, extra data or other doubt found by the first pass gives the work back to the single pass, which
// then says what it found; only the second pass, which cannot fail, drops the bytes it has read.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#include <sys/mman.h>

#include "ledger/file_fields.h"

namespace ledger_detail {

ParallelReading g_settings;
std::atomic<long long> g_parallelReads{0};

namespace {

// The start of the first line at or after `from` that looks like a transaction header: a whole number
// and a comma, then a quoted name. Split lines have no quote there. Null when none is near.
const char* headerLineAfter(const char* from, const char* begin, const char* end) {
    const char* p = from;
    // A line start: the byte before it is an LF.
    while (p < end && !(p > begin && p[-1] == '\n')) ++p;
    const char* limit = std::min(end, p + (1 << 16));
    while (p < limit) {
        const char* q = p;
        if (q < end && *q == '-') ++q;
        const char* digits = q;
        while (q < end && *q >= '0' && *q <= '9') ++q;
        if (q > digits && q - digits <= 10 && q + 1 < end && q[0] == ',' && q[1] == '"') return p;
        while (p < limit && *p != '\n') ++p;
        ++p;
    }
    return nullptr;
}

template <class Work>
void onThreads(std::size_t pieces, Work work) {
    std::vector<std::thread> threads;
    threads.reserve(pieces - 1);
    for (std::size_t k = 1; k < pieces; ++k) threads.emplace_back(work, k);
    work(std::size_t{0});
    for (std::thread& t : threads) t.join();
}

}  // namespace

bool readTransactionsInParallel(FieldReader& in, std::vector<TransactionRecord>& list, int count, int expenseCount,
                                int incomeCount, bool releaseRead) {
    const ParallelReading settings = g_settings;
    if (!settings.enabled || count < settings.minTransactions) return false;
    const unsigned cores = std::min(std::max(std::thread::hardware_concurrency(), 1u), settings.maxPieces);
    const char* begin = in.position();
    const char* end = in.dataEnd();
    const std::size_t bytes = static_cast<std::size_t>(end - begin);
    const std::size_t minPiece = std::max<std::size_t>(settings.minPieceBytes, 1);
    const std::size_t threads = std::min<std::size_t>(cores, bytes / minPiece);
    if (threads < 2) return false;
    // Several pieces a thread, so the records are made and the bytes dropped a little at a time.
    const std::size_t wanted = std::min<std::size_t>(threads * 8, bytes / minPiece);

    std::vector<const char*> starts{begin};
    for (std::size_t k = 1; k < wanted; ++k) {
        const char* cut = headerLineAfter(begin + bytes / wanted * k, begin, end);
        if (!cut) return false;
        if (cut <= starts.back()) continue;  // pieces of long lines may share a cut
        starts.push_back(cut);
    }
    const std::size_t pieces = starts.size();
    if (pieces < 2) return false;

    // First pass: each piece read in full into a scratch record, so any repair or short piece shows here
    // and the second pass, reading the same bytes the same way, cannot fail.
    std::vector<int> counts(pieces, 0);
    std::vector<const char*> stops(pieces, nullptr);
    std::vector<const char*> lastStarts(pieces, nullptr);
    std::atomic<bool> doubt{false};
    std::atomic<std::size_t> next{0};
    onThreads(threads, [&](std::size_t) {
        TransactionRecord scratch;
        std::vector<std::string> lines;
        RepairLog log(lines);
        for (std::size_t k; (k = next.fetch_add(1)) < pieces && !doubt.load(std::memory_order_relaxed);) {
            FieldReader r = in.startingAt(starts[k]);
            const bool last = k + 1 == pieces;
            int n = 0;
            const char* lastStart = starts[k];
            while (!doubt.load(std::memory_order_relaxed)) {
                if (last ? !r.hasMore() : r.position() >= starts[k + 1]) break;
                lastStart = r.position();
                if (!r.hasMore() || ++n > count) {
                    doubt = true;
                    break;
                }
                readOneTransaction(r, scratch, n, expenseCount, incomeCount, log);
                if (log.count() != 0 || r.hitEnd()) doubt = true;
            }
            if (!last && r.position() != starts[k + 1]) doubt = true;
            counts[k] = n;
            stops[k] = r.position();
            lastStarts[k] = lastStart;
        }
    });
    if (doubt) return false;
    long long total = 0;
    for (int n : counts) total += n;
    if (total != count) return false;

    // Second pass: the records are made piece by piece a little ahead of the readers, and each piece's
    // bytes are dropped once read, so the whole file and all the records are never held together.
    std::vector<int> first(pieces, 0);
    for (std::size_t k = 1; k < pieces; ++k) first[k] = first[k - 1] + counts[k - 1];
    TransactionRecord* records = list.data();  // room for count was reserved, so it does not move
    std::atomic<std::size_t> made{0};
    std::atomic<bool> failed{false};
    next = 0;
    // The bytes before the first piece not yet read are dropped, in whole huge pages (the buffer asks for
    // them; dropping part of one splits it, which costs more than the read). The last transaction's bytes
    // stay: the check of the file's last line end may look back into them.
    constexpr std::uintptr_t kHuge = 2u << 20;
    std::mutex releaseLock;
    std::vector<char> finished(pieces, 0);
    std::size_t readPrefix = 0;
    std::atomic<std::size_t> readTo{0};  // every piece before it is read
    std::uintptr_t releasedTo = (reinterpret_cast<std::uintptr_t>(begin) + kHuge - 1) & ~(kHuge - 1);
    auto releaseBefore = [&](std::size_t k) {
        const std::lock_guard<std::mutex> hold(releaseLock);
        finished[k] = 1;
        while (readPrefix < pieces && finished[readPrefix]) ++readPrefix;
        readTo.store(readPrefix, std::memory_order_release);
        if (!releaseRead) return;
        const char* safe = readPrefix == pieces ? lastStarts.back() : starts[readPrefix];
        const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(safe) & ~(kHuge - 1);
        if (to <= releasedTo) return;
        ::madvise(reinterpret_cast<void*>(releasedTo), to - releasedTo, MADV_DONTNEED);
        releasedTo = to;
    };
    auto readPieces = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < pieces;) {
            if (made.load(std::memory_order_acquire) <= k) {
                // Fault this piece's records in meanwhile, so the kernel clears their pages on every core
                // and making them is only the writing. Present pages are left as they are.
                constexpr std::uintptr_t kPage = 4096;
                const auto from = reinterpret_cast<std::uintptr_t>(records + first[k]) & ~(kPage - 1);
                const auto to = reinterpret_cast<std::uintptr_t>(records + first[k] + counts[k]);
                ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
                while (made.load(std::memory_order_acquire) <= k) std::this_thread::yield();
            }
            if (failed.load()) return;
            FieldReader r = in.startingAt(starts[k]);
            std::vector<std::string> lines;
            RepairLog log(lines);
            for (int i = 0; i < counts[k]; ++i) {
                const int index = first[k] + i;
                readOneTransaction(r, records[index], index + 1, expenseCount, incomeCount, log);
            }
            releaseBefore(k);
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (std::size_t k = 1; k < threads; ++k) workers.emplace_back(readPieces);
    std::exception_ptr error;
    try {
        for (std::size_t k = 0; k < pieces; ++k) {
            while (k >= readTo.load(std::memory_order_acquire) + 2 * threads) std::this_thread::yield();
            list.resize(static_cast<std::size_t>(first[k] + counts[k]));
            made.store(k + 1, std::memory_order_release);
        }
    } catch (...) {
        error = std::current_exception();
        failed = true;
        made.store(pieces, std::memory_order_release);
    }
    readPieces();
    for (std::thread& t : workers) t.join();
    if (error) {
        list.clear();
        std::rethrow_exception(error);
    }
    in.seek(stops.back());
    ++g_parallelReads;
    return true;
}

}  // namespace ledger_detail

void setParallelReadingForTesting(const ParallelReading& settings) {
    ledger_detail::g_settings = settings;
}

long long parallelReadsForTesting() {
    return ledger_detail::g_parallelReads.load();
}
