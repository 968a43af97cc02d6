#include "base/pieces.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Helper threads kept from one call to the next: a call wakes them (a futex each) instead of starting
// them, which for a pass over a million rows on many cores costs about as much as the pass.
class KeptThreads {
  public:
    KeptThreads() = default;
    KeptThreads(const KeptThreads&) = delete;
    KeptThreads& operator=(const KeptThreads&) = delete;
    ~KeptThreads() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            job_.store(job_.load() + 1);
        }
        job_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    bool run(int pieces, pieces_detail::PieceCall call, void* context, pieces_detail::OwnCall own, void* ownContext) {
        std::uint32_t job;
        {
            std::lock_guard lock(mutex_);
            // A forked child has none of the threads.
            if (busy_ || stopping_ || (owner_ != 0 && owner_ != ::getpid())) return false;
            busy_ = true;
            owner_ = ::getpid();
            job = job_.load(std::memory_order_relaxed) + 1;
            // The calling thread takes pieces too, unless it has work of its own first.
            const auto wanted = static_cast<std::size_t>(own ? pieces : pieces - 1);
            while (threads_.size() < wanted) {
                try {
                    threads_.emplace_back([this, seen = job - 1] { work(seen); });
                } catch (...) {
                    break;  // fewer threads: the pieces are shared among those there are
                }
            }
            call_ = call;
            context_ = context;
            pieces_ = pieces;
            pending_.store(pieces, std::memory_order_relaxed);
            claim_.store(static_cast<std::uint64_t>(job) << 32, std::memory_order_relaxed);
            job_.store(job, std::memory_order_release);
        }
        job_.notify_all();
        if (own) own(ownContext);
        take(job, pieces, call, context);
        for (int spin = 0; pending_.load(std::memory_order_acquire) != 0 && spin < kSpins; ++spin) pause();
        for (int left; (left = pending_.load(std::memory_order_acquire)) != 0;)
            pending_.wait(left, std::memory_order_acquire);
        std::lock_guard lock(mutex_);
        busy_ = false;
        return true;
    }

  private:
    static constexpr int kSpins = 2000;  // tens of microseconds: passes often follow one another

    void work(std::uint32_t seen) {
        for (;;) {
            for (int spin = 0; job_.load(std::memory_order_acquire) == seen && spin < kSpins; ++spin) pause();
            job_.wait(seen, std::memory_order_acquire);
            int pieces;
            pieces_detail::PieceCall call;
            void* context;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                seen = job_.load(std::memory_order_relaxed);
                pieces = pieces_;
                call = call_;
                context = context_;
            }
            take(seen, pieces, call, context);
        }
    }

    // Pieces of the job while it has any left; a thread late for a job finds its claims gone.
    void take(std::uint32_t job, int pieces, pieces_detail::PieceCall call, void* context) {
        std::uint64_t c = claim_.load(std::memory_order_relaxed);
        for (;;) {
            if (c >> 32 != job || static_cast<int>(c & 0xFFFFFFFFu) >= pieces) return;
            if (!claim_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) continue;
            call(context, static_cast<int>(c & 0xFFFFFFFFu));
            if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_all();
            c = claim_.load(std::memory_order_relaxed);
        }
    }

    std::mutex mutex_;  // guards what follows, up to the atomics
    bool busy_ = false, stopping_ = false;
    pid_t owner_ = 0;
    pieces_detail::PieceCall call_ = nullptr;
    void* context_ = nullptr;
    int pieces_ = 0;
    std::vector<std::thread> threads_;
    std::atomic<std::uint32_t> job_{0};    // a new value for each call; the idle threads wait on it
    std::atomic<std::uint64_t> claim_{0};  // the job in the high half, its next piece in the low
    std::atomic<int> pending_{0};          // pieces of the job not yet done
};

}  // namespace

namespace pieces_detail {

bool runOnKeptThreads(int pieces, PieceCall call, void* context, OwnCall own, void* ownContext) {
    static KeptThreads threads;
    return threads.run(pieces, call, context, own, ownContext);
}

}  // namespace pieces_detail
