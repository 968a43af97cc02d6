// Hooks for tests and benchmarks: the shipped program never calls them.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// Fixes today's date for todayDate (0 returns to the real clock).
void setTodayForTesting(std::int32_t yyyymmdd);
// Sets the time nowTime gives (0 returns to the real clock).
void setNowForTesting(std::time_t when);

// Big files are read on several cores when they allow it (otherwise in one pass, also when a thread cannot
// be started); the ledger and the repairs are the same either way. Tests lower the thresholds, cap the
// threads (maxPieces) or turn it off; `threads` sets the writer's threads too.
struct ParallelReading {
    bool enabled = true;
    int minTransactions = 50000;
    std::size_t minPieceBytes = 1 << 18;
    unsigned maxPieces = 8;  // the most threads
    unsigned threads = 0;    // 0: one per core this process may use; tests set it to read in pieces anywhere
};
void setParallelReadingForTesting(const ParallelReading& settings);
// How many reads so far took the parallel path to the end (tests check that it was taken).
long long parallelReadsForTesting();
// For tests: after this many more thread starts every start fails as a refused one does (-1: off).
void setThreadStartFaultForTesting(int startsBeforeFailing);
// Fault injection for tests: the next writes fail once this many bytes have been written (-1: off).
void setWriteFaultForTesting(long long failAfterBytes, int error = ENOSPC);
// For tests: false makes saves take the random-named temporary file, as on a file system without unnamed ones.
void setUnnamedTempForTesting(bool allowed);
// For tests: where the descriptors of the process are named ("" the real /proc/self/fd/); a folder that
// is not there makes saves go as in a container without /proc.
void setProcFdFolderForTesting(const std::string& folder);
// For tests: saves refuse a file larger than this (-1: kMaxBudgetFileBytes, as always outside tests).
void setSaveLimitForTesting(long long bytes);
