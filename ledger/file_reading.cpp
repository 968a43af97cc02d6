// Reading the files' fields: the repair log, integer fields from numbers, and loading a whole file.
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/file_fields.h"

namespace ledger_detail {

RepairLog::~RepairLog() {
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
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::int32_t toInt32Slow(double value, std::string& note) {
    note.clear();
    if (std::isnan(value)) {
        note = "is not a number; read as 0";
        return 0;
    }
    const double r = roundHalfEven(value);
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
    double r = roundHalfEven(value);
    double m = std::fmod(r, 256.0);
    if (m < 0) m += 256.0;
    const auto v = static_cast<std::uint8_t>(m);
    if (r != value || r < 0 || r > 255)
        note = shortNumber(value) + (r >= 0 && r <= 255 ? " is not a whole number" : " does not fit in a byte") +
               "; read as " + std::to_string(v);
    return v;
}

char* FileBytes::allocate(std::size_t capacity) {
    release();
    constexpr std::size_t kHuge = 2u << 20;
    if (capacity >= 4 * kHuge) {
        const std::size_t rounded = (capacity + kHuge - 1) / kHuge * kHuge;
        void* p = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, rounded, MADV_HUGEPAGE);
            data_ = static_cast<char*>(p);
            capacity_ = rounded;
            mapped_ = true;
            return data_;
        }
    }
    // Uninitialised on purpose: the read fills it.
    data_ = new char[capacity];
    capacity_ = capacity;
    mapped_ = false;
    return data_;
}

void FileBytes::release() {
    if (data_ && mapped_) ::munmap(data_, capacity_);
    if (data_ && !mapped_) delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
    size = 0;
}

bool loadWholeFile(const std::string& path, FileBytes& out) {
    out.release();
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const std::size_t expected = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    out.allocate(expected + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == out.capacity()) {
            // The file grew (or is not a plain file): make room and go on.
            FileBytes bigger;
            bigger.allocate(out.capacity() * 2 + 65536);
            std::memcpy(bigger.data(), out.data(), have);
            out.swap(bigger);
        }
        const ssize_t n = ::read(fd, out.data() + have, out.capacity() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            out.release();
            errno = err;
            return false;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.size = have;
    return true;
}

}  // namespace ledger_detail
