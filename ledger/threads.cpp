/*
 * Starts and joins helper threads, turning a refused start into a false result. A process-wide
 * countdown that tests can arm is checked before each start; its failure is a std::system_error,
 * as from std::thread, so both end in the same catch.
 */
#include "ledger/threads.h"

#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>

#include "ledger/ledger.h"

namespace {

std::atomic<int> g_startsBeforeFailing{-1};

// The test seam: once the allowed starts are used up, a start fails as the system's refusal does.
void checkFault() {
    int left = g_startsBeforeFailing.load();
    while (left >= 0) {
        if (left == 0) throw std::system_error(EAGAIN, std::generic_category(), "thread start refused for a test");
        // With 2 set, two starts pass and the third and later ones throw. A failed exchange
        // reloads left for another try.
        if (g_startsBeforeFailing.compare_exchange_weak(left, left - 1)) return;
    }
}

}  // namespace

namespace ledger_detail {

bool HelperThreads::start(std::size_t count, const std::function<void(std::size_t)>& work) {
    try {
        // Reserving first keeps emplace_back from reallocating once threads run.
        threads_.reserve(threads_.size() + count);
        for (std::size_t k = 1; k <= count; ++k) {
            checkFault();
            threads_.emplace_back(work, k);
        }
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void HelperThreads::join() {
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

}  // namespace ledger_detail

void setThreadStartFaultForTesting(int startsBeforeFailing) {
    g_startsBeforeFailing = startsBeforeFailing;
}
