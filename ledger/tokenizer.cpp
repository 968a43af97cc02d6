/*
 * Turns doubles into integers, keeps a list of repairs, and reads whole files into memory. The two
 * Slow conversions return a usable value for whatever double they get and describe a change in
 * note, which stays empty when the value fitted as it was. RepairLog stores lines up to a limit
 * and counts the rest.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/internal.h"

namespace ledger_detail {

RepairLog::~RepairLog() {
    // Comes on top of kMaxLines, since the count is final only now.
    if (dropped_ > 0) lines_.push_back("... and " + std::to_string(dropped_) + " more repairs of the same kinds.");
}

void RepairLog::add(std::string line) {
    if (lines_.size() < kMaxLines)
        lines_.push_back(std::move(line));
    else
        ++dropped_;
}

std::string shortNumber(double value) {
    char buf[64];
    // The shortest text that reads back as the same double takes at most 24 characters, so buf
    // suffices.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::int32_t toInt32Slow(double value, std::string& note) {
    note.clear();
    if (std::isnan(value)) {
        note = "is not a number; read as 0";
        return 0;
    }
    // Ties go to the even number in the default rounding mode: 2.5 gives 2. The range is tested
    // after rounding, so 2147483647.4 is noted as not whole rather than too large, and the cast
    // below cannot overflow.
    const double r = std::nearbyint(value);
    if (r > 2147483647.0) {
        note = shortNumber(value) + " is too large; read as 2147483647";
        return 2147483647;
    }
    if (r < -2147483648.0) {
        note = shortNumber(value) + " is too small; read as -2147483648";
        return -2147483647 - 1;
    }
    const auto v = static_cast<std::int32_t>(r);
    if (r != value) note = shortNumber(value) + " is not a whole number; read as " + std::to_string(v);
    return v;
}

std::uint8_t lowByteSlow(double value, std::string& note) {
    note.clear();
    if (!std::isfinite(value)) {
        note = "is not a number; read as 0";
        return 0;
    }
    double r = std::nearbyint(value);
    // fmod keeps the sign, so negatives are shifted up: -1 gives 255, and 300 gives 44.
    double m = std::fmod(r, 256.0);
    if (m < 0) m += 256.0;
    const auto v = static_cast<std::uint8_t>(m);
    if (r != value || r < 0 || r > 255)
        note = shortNumber(value) + (r >= 0 && r <= 255 ? " is not a whole number" : " does not fit in a byte") +
               "; read as " + std::to_string(v);
    return v;
}

bool loadWholeFile(const std::string& path, FileBytes& out) {
    out.data.reset();
    out.size = 0;
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Uninitialised on purpose: the read fills it, and clearing 50 MB first costs as much as parsing.
    std::size_t capacity = (S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0) + 1;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t have = 0;
    for (;;) {
        if (have == capacity) {
            // The file grew (or is not a plain file): make room and go on.
            const std::size_t bigger = capacity * 2 + 65536;
            auto next = std::make_unique_for_overwrite<char[]>(bigger);
            std::memcpy(next.get(), buffer.get(), have);
            buffer = std::move(next);
            capacity = bigger;
        }
        const ssize_t n = ::read(fd, buffer.get() + have, capacity - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may overwrite errno; the caller gets the one from read.
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.data = std::move(buffer);
    out.size = have;
    return true;
}

}  // namespace ledger_detail
