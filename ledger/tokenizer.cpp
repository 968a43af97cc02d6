#include <charconv>
#include <cmath>
#include <cstring>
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
    double r = std::nearbyint(value);
    double m = std::fmod(r, 256.0);
    if (m < 0) m += 256.0;
    const auto v = static_cast<std::uint8_t>(m);
    if (r != value || r < 0 || r > 255)
        note = shortNumber(value) + (r >= 0 && r <= 255 ? " is not a whole number" : " does not fit in a byte") +
               "; read as " + std::to_string(v);
    return v;
}

bool loadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::size_t size = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    out.resize(size + 1);
    std::size_t have = 0;
    bool ok = true;
    for (;;) {
        if (have == out.size()) out.resize(out.size() * 2 + 4096);
        const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(ok ? have : 0);
    return ok;
}

}  // namespace ledger_detail
