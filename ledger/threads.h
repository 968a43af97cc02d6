// Helper threads for the work a big file allows to share: the read, the parse and the formatting.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "base/pieces.h"  // usableCores: threads beyond the cores this process may use only take turns

namespace ledger_detail {

// Threads joined when this goes. The system may refuse a thread (a process limit, low memory): start
// then says so, and the caller does the work another way instead of ending the program.
class HelperThreads {
  public:
    HelperThreads() = default;
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;
    ~HelperThreads() { join(); }
    // Starts `count` threads running work(1) .. work(count); false when any of them could not start
    // (those that did run on, to be joined).
    bool start(std::size_t count, const std::function<void(std::size_t)>& work);
    void join();

  private:
    std::vector<std::thread> threads_;
};

}  // namespace ledger_detail
