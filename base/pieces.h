// Work over 0..n-1 cut into pieces run side by side on the cores this process may use (its affinity,
// not the machine's count), and on the calling thread alone when the work is small or one core is all.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// The processors the process may be scheduled on, at least 1.
inline int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

namespace pieces_detail {
using PieceCall = void (*)(void* context, int piece) noexcept;
using OwnCall = void (*)(void* context) noexcept;
// Runs call(context, p) for p in 0..pieces-1 on helper threads kept from one call to the next, this
// thread taking pieces as well (after own(ownContext), when given: then `pieces` helpers are asked
// for); false, having run nothing, when the kept threads are busy with another call (one from a piece
// or from another thread).
bool runOnKeptThreads(int pieces, PieceCall call, void* context, OwnCall own = nullptr, void* ownContext = nullptr);
}  // namespace pieces_detail

// Runs work(piece, begin, end) over consecutive pieces covering 0..n-1, each piece at least minPiece long;
// returns the number of pieces (piece numbers are 0..pieces-1, in order of begin).
template <typename Work>
int forEachPiece(std::size_t n, std::size_t minPiece, Work&& work) {
    const std::size_t most = std::max<std::size_t>(n / std::max<std::size_t>(minPiece, 1), 1);
    const int pieces = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(usableCores()), most));
    if (pieces <= 1) {
        work(0, std::size_t{0}, n);
        return 1;
    }
    const auto begin = [&](int p) { return n * static_cast<std::size_t>(p) / static_cast<std::size_t>(pieces); };
    auto piece = [&](int p) { work(p, begin(p), begin(p + 1)); };
    using Piece = decltype(piece);
    if (pieces_detail::runOnKeptThreads(
            pieces, [](void* c, int p) noexcept { (*static_cast<Piece*>(c))(p); }, &piece))
        return pieces;
    // Else threads of its own.
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(pieces - 1));
    // If a thread cannot start, the calling thread does that piece itself.
    std::vector<int> leftOver;
    for (int p = 1; p < pieces; ++p) {
        try {
            threads.emplace_back([&work, p, b = begin(p), e = begin(p + 1)] { work(p, b, e); });
        } catch (...) {
            leftOver.push_back(p);
        }
    }
    work(0, begin(0), begin(1));
    for (int p : leftOver) work(p, begin(p), begin(p + 1));
    for (std::thread& t : threads) t.join();
    return pieces;
}
