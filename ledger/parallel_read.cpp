// Reading the transactions of a big budget file on several cores. The tokenizer keeps no state between
// transactions but its place in the file, so a reader started where a transaction starts reads exactly
// what the single pass reads from there. The file is cut at header lines; each piece is read up to the
// next cut, and the cuts are kept only if every piece ends exactly on the next one. Any repair, short
// file, extra data or other doubt gives the work back to the single pass, which then says what it found.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

// One transaction's fields, read only to find where it ends; false when the end of the data came first.
bool skipTransaction(FieldReader& in) {
    in.number();
    in.text();
    in.number();
    in.number();
    in.number();
    const double rawSplits = in.number();
    std::string note;
    const int splits = rawSplits < 0 ? 0 : lowByte(rawSplits, note);
    for (int j = 0; j < splits; ++j) {
        in.number();
        in.number();
    }
    return !in.hitEnd();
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
                                int incomeCount) {
    const ParallelReading settings = g_settings;
    if (!settings.enabled || count < settings.minTransactions) return false;
    const unsigned cores = std::min(std::max(std::thread::hardware_concurrency(), 1u), settings.maxPieces);
    const char* begin = in.position();
    const char* end = in.dataEnd();
    const std::size_t bytes = static_cast<std::size_t>(end - begin);
    const std::size_t pieces = std::min<std::size_t>(cores, bytes / std::max<std::size_t>(settings.minPieceBytes, 1));
    if (pieces < 2) return false;

    std::vector<const char*> starts{begin};
    for (std::size_t k = 1; k < pieces; ++k) {
        const char* cut = headerLineAfter(begin + bytes / pieces * k, begin, end);
        if (!cut || cut <= starts.back()) return false;
        starts.push_back(cut);
    }

    // First pass: how many transactions each piece holds, and whether it ends where the next begins.
    std::vector<int> counts(pieces, 0);
    std::vector<const char*> stops(pieces, nullptr);
    std::atomic<bool> doubt{false};
    // The records' memory is faulted in here too, a share per thread, so the kernel clears it on every core.
    auto* storage = reinterpret_cast<unsigned char*>(list.data());
    const std::size_t storageBytes =
        std::min(list.capacity(), static_cast<std::size_t>(count)) * sizeof(TransactionRecord);
    onThreads(pieces, [&](std::size_t k) {
        for (std::size_t at = storageBytes / pieces * k,
                         end = k + 1 == pieces ? storageBytes : storageBytes / pieces * (k + 1);
             at < end; at += 4096)
            storage[at] = 0;
        FieldReader r = in.startingAt(starts[k]);
        const bool last = k + 1 == pieces;
        int n = 0;
        while (!doubt.load(std::memory_order_relaxed)) {
            if (last ? !r.hasMore() : r.position() >= starts[k + 1]) break;
            if (!r.hasMore() || !skipTransaction(r) || ++n > count) {
                doubt = true;
                break;
            }
        }
        if (!last && r.position() != starts[k + 1]) doubt = true;
        counts[k] = n;
        stops[k] = r.position();
    });
    if (doubt) return false;
    long long total = 0;
    for (int n : counts) total += n;
    if (total != count) return false;

    // Second pass: each piece into its own place, checked for repairs.
    list.resize(static_cast<std::size_t>(count));
    std::vector<int> first(pieces, 0);
    for (std::size_t k = 1; k < pieces; ++k) first[k] = first[k - 1] + counts[k - 1];
    onThreads(pieces, [&](std::size_t k) {
        FieldReader r = in.startingAt(starts[k]);
        std::vector<std::string> lines;
        RepairLog log(lines);
        for (int i = 0; i < counts[k] && !doubt.load(std::memory_order_relaxed); ++i) {
            const int index = first[k] + i;
            readOneTransaction(r, list[static_cast<std::size_t>(index)], index + 1, expenseCount, incomeCount, log);
            if (log.count() != 0 || r.hitEnd()) doubt = true;
        }
        if (r.position() != stops[k]) doubt = true;
    });
    if (doubt) {
        list.clear();
        return false;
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
