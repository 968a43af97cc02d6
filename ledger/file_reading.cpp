// Reading the files' fields: the repair log, integer fields from numbers, and loading a whole file.
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <new>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/file_fields.h"
#include "ledger/threads.h"
#include "base/whole_file.h"

namespace ledger_detail {

RepairLog::~RepairLog() {
    if (dropped_ > 0) lines_.push_back("... and " + std::to_string(dropped_) + " more repairs of the same kinds.");
}

double FieldReader::numberSlow() {
    const char* start = p_;
    bool tabs = false;
    while (p_ < end_) {
        const char c = *p_;
        if (c == ',' || c == ' ' || c == '\r' || c == '\n') break;
        if (c == '\t') tabs = true;
        ++p_;
    }
    std::string_view collected(start, static_cast<std::size_t>(p_ - start));
    if (tabs || collected.size() > 255) {
        scratch_.clear();
        for (char c : collected)
            if (c != '\t' && scratch_.size() < 255) scratch_.push_back(c);
        collected = scratch_;
    }
    endOfField();
    bool found = false;
    const double v = numberFromText(collected, found);
    noNumber_ = !found;
    return v;
}

bool FieldReader::holdsSolidBytes(std::size_t want) const {
    const char* p = p_;
    if (want > remaining()) return false;
    // Eight bytes at a time, counting the bytes above a blank: fewer than all the solid ones, so a count
    // of them that is enough settles it. Files of control bytes take the exact count below.
    constexpr std::uint64_t kHigh = 0x8080808080808080ull, kLow7 = 0x7f7f7f7f7f7f7f7full;
    constexpr std::uint64_t kAboveBlank = 0x5f5f5f5f5f5f5f5full;  // + 0x5f carries into bit 7 from 0x21 up
    std::size_t n = 0;
    for (; end_ - p >= 8 && n < want; p += 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        const std::uint64_t solid = (x | ((x & kLow7) + kAboveBlank)) & kHigh;
        n += static_cast<std::size_t>(bytesSet(solid));
    }
    if (n >= want) return true;
    n = 0;
    for (p = p_; p < end_ && n < want; ++p) n += *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n';
    return n >= want;
}

void RepairLog::addAll(std::vector<std::string>& lines, std::size_t count) {
    for (std::string& line : lines) add(std::move(line));
    // More than were kept: this log is full by now, as it would have been had they come one by one.
    const std::size_t rest = count > lines.size() ? count - lines.size() : 0;
    added_ += rest;
    dropped_ += rest;
}

void RepairLog::add(std::string line) {
    ++added_;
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
    // Uninitialised on purpose: the read fills it. Null when there is no memory for it.
    data_ = new (std::nothrow) char[capacity];
    capacity_ = data_ ? capacity : 0;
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

FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.known = true;
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<long long>(st.st_size);
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000ll + st.st_ctim.tv_nsec;
    return s;
}

namespace {

std::string openError(int err) {
    switch (err) {
    case ENOENT: return "The file does not exist.";
    case EACCES:
    case EPERM: return "Permission denied: you may not read this file.";
    case ENOTDIR: return "Part of the path is a file, not a folder.";
    case ENAMETOOLONG: return "The file name is too long.";
    case ELOOP: return "The path is a symbolic link that leads in a loop.";
    case EIO: return "The disk reported an input/output error.";
    case ENOMEM: return "There is not enough memory to read the file.";
    default: return std::string(std::strerror(err)) + ".";
    }
}

std::string megabytes(long long bytes) {
    if (bytes >= 10ll << 30) return std::to_string(bytes >> 30) + " GB";
    return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

namespace {

// The whole of a file of `size` bytes into data with one pread per piece, on as many threads as there are
// cores; the bytes read, or 0 when a piece came short (the caller then reads on its own, from the start).
// The pieces are taken in turn, so the threads that could be started read them all.
std::size_t readInPieces(int fd, char* data, std::size_t size) {
    constexpr std::size_t kMinPiece = 4u << 20;
    const std::size_t cores = std::min<std::size_t>(usableCores(), 8);
    if (size < 2 * kMinPiece || cores < 2) return 0;
    const std::size_t n = std::min(cores, size / kMinPiece);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> shortRead{false};
    auto readPieces = [&](std::size_t) {
        for (std::size_t k; (k = next.fetch_add(1)) < n && !shortRead.load();) {
            std::size_t at = size / n * k;
            const std::size_t end = k + 1 == n ? size : size / n * (k + 1);
            while (at < end) {
                const ssize_t got = ::pread(fd, data + at, end - at, static_cast<off_t>(at));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    shortRead = true;
                    return;
                }
                at += static_cast<std::size_t>(got);
            }
        }
    };
    HelperThreads helpers;
    helpers.start(n - 1, readPieces);
    readPieces(0);
    helpers.join();
    return shortRead ? 0 : size;
}

}  // namespace

bool loadWholeFile(const std::string& path, FileBytes& out, long long maxBytes, std::string& error, FileStamp* stamp) {
    out.release();
    error.clear();
    if (path.empty()) {
        error = "No file name was given.";
        return false;
    }
    WholeFileSteps steps;
    steps.room = [&](std::size_t n) { return out.allocate(n + 1); };
    // A big file is read in pieces on several cores: the kernel clears each fresh page before the copy,
    // and that clearing, not the copy, is most of the time.
    steps.firstPass = readInPieces;
    const WholeFileRead got = readWholeFile(path, maxBytes, steps);
    switch (got.refusal) {
    case WholeFileRefusal::kNone:
        if (stamp) *stamp = stampOf(got.status);
        out.size = got.size;
        return true;
    case WholeFileRefusal::kFolder: error = "It is a folder, not a file."; break;
    case WholeFileRefusal::kNotRegular: error = "It is not a regular file (it is a device, a pipe or a socket)."; break;
    case WholeFileRefusal::kTooLarge:
        error = "The file is " + megabytes(got.status.st_size) + " large; files of more than " + megabytes(maxBytes) +
                " are not read.";
        break;
    default: error = openError(got.error);
    }
    out.release();
    return false;
}

}  // namespace ledger_detail
