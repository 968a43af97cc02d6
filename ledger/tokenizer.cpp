#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/internal.h"

namespace ledger_detail {

FieldReader::FieldReader(std::string_view data) {
    p_ = data.data();
    end_ = data.data() + data.size();
    if (const void* z = std::memchr(p_, 26, data.size())) end_ = static_cast<const char*>(z);
    lastSolid_ = end_;
    while (lastSolid_ > p_) {
        const char c = lastSolid_[-1];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        --lastSolid_;
    }
}

void FieldReader::skipBlanks() {
    while (p_ < end_ && *p_ == ' ') ++p_;
}

// After a number or a closing quote: blanks and TABs, then one comma, or a CR with its LF, or a lone LF.
void FieldReader::endOfField() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    if (p_ >= end_) return;
    if (*p_ == ',' || *p_ == '\n') {
        ++p_;
    } else if (*p_ == '\r') {
        ++p_;
        if (p_ < end_ && *p_ == '\n') ++p_;
    }
}

double FieldReader::number() {
    skipBlanks();
    if (p_ >= end_) {
        hitEnd_ = true;
        return 0;
    }
    const char* start = p_;
    {
        // Most fields are plain: digits with an optional sign and point. Read those in one pass; the
        // result is the same as the general conversion's (an exact mantissa over an exact power of ten).
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                            1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        const char* q = p_;
        const bool negative = *q == '-';
        if (negative) ++q;
        std::uint64_t mantissa = 0;
        int digits = 0, places = 0;
        while (q < end_ && *q >= '0' && *q <= '9' && digits < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
            ++digits;
        }
        if (q < end_ && *q == '.') {
            ++q;
            while (q < end_ && *q >= '0' && *q <= '9' && digits < 19) {
                mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
                ++digits;
                ++places;
            }
        }
        if (digits > 0 && digits < 16 && (q == end_ || *q == ',' || *q == '\r' || *q == '\n' || *q == ' ')) {
            p_ = q;
            endOfField();
            const double v = static_cast<double>(mantissa) / kPow10[places];
            return negative ? -v : v;
        }
    }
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
    return numberFromText(collected);
}

std::string_view FieldReader::text() {
    skipBlanks();
    if (p_ >= end_) {
        hitEnd_ = true;
        return {};
    }
    if (*p_ == '"') {
        ++p_;
        const void* q = std::memchr(p_, '"', static_cast<std::size_t>(end_ - p_));
        const char* close = q ? static_cast<const char*>(q) : end_;
        std::string_view field(p_, static_cast<std::size_t>(close - p_));
        p_ = close < end_ ? close + 1 : end_;
        endOfField();
        return field;
    }
    const char* start = p_;
    bool tabs = false;
    while (p_ < end_ && *p_ != ',' && *p_ != '\r' && *p_ != '\n') {
        if (*p_ == '\t') tabs = true;
        ++p_;
    }
    std::string_view field(start, static_cast<std::size_t>(p_ - start));
    if (tabs) {
        scratch_.clear();
        for (char c : field)
            if (c != '\t') scratch_.push_back(c);
        field = scratch_;
    }
    if (p_ < end_) {
        if (*p_ == '\r') {
            ++p_;
            if (p_ < end_ && *p_ == '\n') ++p_;
        } else {
            ++p_;  // the comma or the lone LF
        }
    }
    return field;
}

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

std::int32_t toInt32(double value, std::string& note) {
    note.clear();
    if (std::isnan(value)) {
        note = "is not a number; read as 0";
        return 0;
    }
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

std::uint8_t lowByte(double value, std::string& note) {
    note.clear();
    if (!std::isfinite(value)) {
        note = "is not a number; read as 0";
        return 0;
    }
    if (value >= 0 && value <= 255) {
        const auto whole = static_cast<std::uint8_t>(value);
        if (whole == value) return whole;
    }
    double r = std::nearbyint(value);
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
