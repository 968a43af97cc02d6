// Pieces shared inside ledger/ only: the field tokenizer of the budget and template files, and the
// fast amount writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include "ledger/ledger.h"

namespace ledger_detail {

// Takes one field at a time from a whole-file buffer. A Ctrl-Z byte ends the file. A lone LF ends a
// field as CR LF does, so files saved with Linux line ends read field by field too.
class FieldReader {
public:
    explicit FieldReader(std::string_view data);

    double number();
    // The view stays valid until the next call.
    std::string_view text();

    bool atEnd() const { return p_ >= end_; }
    // Whether anything but blanks and line ends is left.
    bool hasMore() const { return p_ < lastSolid_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    // Set once a field was asked for at the end of the file.
    bool hitEnd() const { return hitEnd_; }
    void clearHitEnd() { hitEnd_ = false; }

private:
    void skipBlanks();
    void endOfField();

    const char* p_;
    const char* end_;
    const char* lastSolid_;  // one past the last byte that is not a blank, TAB, CR or LF
    bool hitEnd_ = false;
    std::string scratch_;
};

// Repair lines, kept to a readable number.
class RepairLog {
public:
    explicit RepairLog(std::vector<std::string>& lines) : lines_(lines) {}
    ~RepairLog();
    void add(std::string line);

private:
    static constexpr std::size_t kMaxLines = 200;
    std::vector<std::string>& lines_;
    std::size_t dropped_ = 0;
};

// Integer fields: nearest integer, halves to even, kept in range; `note` says what changed, empty if nothing.
std::int32_t toInt32(double value, std::string& note);
std::uint8_t lowByte(double value, std::string& note);
std::string shortNumber(double value);

void appendAmount(std::string& out, float value);

struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return data ? std::string_view(data.get(), size) : std::string_view(); }
};
// Reads a whole file; false (errno set) when it cannot be opened or read.
bool loadWholeFile(const std::string& path, FileBytes& out);

}  // namespace ledger_detail
