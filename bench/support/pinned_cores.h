// Runs what follows on the first `cores` processors this process may use (0: on all of them), until
// the object goes. Threads and child processes started meanwhile inherit the set, as under taskset.
#pragma once

#include <sched.h>

class PinnedCores {
  public:
    explicit PinnedCores(int cores) {
        ::sched_getaffinity(0, sizeof saved_, &saved_);
        if (cores <= 0) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        int taken = 0;
        for (int c = 0; c < CPU_SETSIZE && taken < cores; ++c)
            if (CPU_ISSET(c, &saved_)) {
                CPU_SET(c, &set);
                ++taken;
            }
        ok_ = taken == cores && ::sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~PinnedCores() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
    PinnedCores(const PinnedCores&) = delete;
    PinnedCores& operator=(const PinnedCores&) = delete;
    // False when fewer processors were there than asked for, or the kernel refused the set.
    bool ok() const { return ok_; }
    int cores() const {
        cpu_set_t now;
        ::sched_getaffinity(0, sizeof now, &now);
        return CPU_COUNT(&now);
    }

  private:
    cpu_set_t saved_{};
    bool ok_ = true;
};
