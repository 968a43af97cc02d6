// Hooks for tests and benchmarks: the shipped program never calls them.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixes today's date for todayDate (0 returns to the real clock).
void setTodayForTesting(std::int32_t yyyymmdd);

// Big files are read on several cores when they allow it (otherwise, or on any repair, in one pass);
// the ledger and the repairs are the same either way. Tests lower the thresholds or turn it off.
struct ParallelReading {
    bool enabled = true;
    int minTransactions = 50000;
    std::size_t minPieceBytes = 1 << 18;
    unsigned maxPieces = 8;
};
void setParallelReadingForTesting(const ParallelReading& settings);
// How many reads so far took the parallel path to the end (tests check that it was taken).
long long parallelReadsForTesting();
// Fault injection for tests: the next writes fail once this many bytes have been written (-1: off).
void setWriteFaultForTesting(long long failAfterBytes);
// For tests: false makes saves take the random-named temporary file, as on a file system without unnamed ones.
void setUnnamedTempForTesting(bool allowed);
