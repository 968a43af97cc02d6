/*
 * Turns help file bytes into topics and back, and derives the tree from the topic levels.
 * readHelpFile loads the file within a size limit and passes its bytes to readHelpBuffer, which
 * walks them once through a Cursor. The Cursor fills in what lies past the end and remembers that
 * it ran short, which feeds the complete flag. helpFileBytes writes the blocks in the order the
 * reader takes them.
 */
#include "help/help_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "base/shared_folder.h"
#include "base/whole_file.h"

namespace {

// Little-endian fields from one buffer; bytes past its end read as 0.
class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    std::uint32_t number(int width) {
        std::uint32_t value = 0;
        // The lowest byte comes first: 34 12 in hex, read with width 2, gives 0x1234.
        for (int k = 0; k < width; ++k) value |= static_cast<std::uint32_t>(byte()) << (8 * k);
        return value;
    }
    // A string of length bytes: what the buffer still holds, the rest blanks.
    std::string text(std::size_t length) {
        std::string out(length, ' ');
        const std::size_t have = std::min(length, remaining());
        // Once set, short_ stays set, so one test after the last read covers the whole file.
        if (have < length) short_ = true;
        if (have > 0) std::memcpy(out.data(), bytes_.data() + pos_, have);
        pos_ += have;
        return out;
    }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool ranShort() const { return short_; }

  private:
    unsigned char byte() {
        if (pos_ < bytes_.size()) return static_cast<unsigned char>(bytes_[pos_++]);
        short_ = true;
        return 0;
    }
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool short_ = false;
};

void putNumber(std::string& out, std::uint32_t value, int width) {
    for (int k = 0; k < width; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

void putString(std::string& out, std::string_view s) {
    // The cut keeps the 16-bit length equal to the bytes that follow; a wrapped length would shift
    // every later field.
    const std::size_t n = std::min(s.size(), kMaxHelpString);
    putNumber(out, static_cast<std::uint32_t>(n), 2);
    out.append(s.substr(0, n));
}

// A plain file's bytes, at most what its size was at open; false, with the reason, for anything else.
bool loadPlainFile(const std::string& path, std::string& out, std::string& refused) {
    out.clear();
    CheckedFile checked;
    refused = plantedFileReason(path, "The help file", checked);
    if (!refused.empty()) return false;
    WholeFileSteps steps;
    steps.room = [&](std::size_t n) {
        out.resize(n);
        return out.data();
    };
    // Device and inode tie the opened file to the one checked by path. When the check found no
    // file, there is nothing to compare.
    steps.check = [&](const struct stat& st) {
        return !checked.exists || (st.st_dev == checked.device && st.st_ino == checked.inode);
    };
    const WholeFileRead got = readWholeFile(path, static_cast<long long>(kMaxHelpFileSize), steps);
    switch (got.refusal) {
    // The buffer was sized before the read, so it is trimmed to the bytes that arrived.
    case WholeFileRefusal::kNone: out.resize(got.size); return true;
    case WholeFileRefusal::kFolder:
    case WholeFileRefusal::kNotRegular:
        refused = "The help file " + path + " is not a regular file, so it was not read.";
        break;
    case WholeFileRefusal::kTooLarge:
        refused = "The help file " + path + " is larger than " + std::to_string(kMaxHelpFileSize >> 20) +
                  " MB, more than any help file holds, so it was not read.";
        break;
    case WholeFileRefusal::kChecked:
        refused = "The help file " + path + " was replaced while it was opened, so it was not read.";
        break;
    default: refused = "The help file " + path + " cannot be read: " + std::strerror(got.error) + ".";
    }
    out.clear();
    return false;
}

}  // namespace

bool readHelpBuffer(std::string_view bytes, Array1<HelpTopic>& topics, std::int32_t& count, bool* complete,
                    HelpFileNotes* notes) {
    Cursor in(bytes);
    const auto stated = static_cast<std::int32_t>(in.number(4));
    if (notes) *notes = HelpFileNotes{{}, stated, false};
    // Set before the early return, so a file with a full count of 0 is complete although the
    // result is false.
    if (complete) *complete = !in.ranShort();
    if (stated <= 0) {
        topics.recreate(0);
        count = 0;
        return false;
    }
    // A topic takes at least 8 bytes: two 2-byte lengths and a 4-byte level. With 20 bytes left,
    // room is 20 / 8 + 1 = 3, so a stated 1000 becomes 3; the extra one admits a topic cut off by
    // the end.
    const std::size_t room = in.remaining() / 8 + 1;
    count = static_cast<std::int32_t>(
        std::min({static_cast<std::size_t>(stated), room, static_cast<std::size_t>(kMaxHelpTopics)}));
    // True only when the limit itself decided: a stated 20000 with room for 50 gives count 50 and
    // no flag.
    if (notes) notes->cutToLimit = count == kMaxHelpTopics && stated > kMaxHelpTopics;
    topics.recreate(count);
    // Past the end lengths read as 0, so at most one string is padded with blanks and the later
    // ones are empty.
    for (int i = 1; i <= count; ++i) topics(i).text = in.text(in.number(2));
    for (int i = 1; i <= count; ++i) topics(i).title = in.text(in.number(2));
    for (int i = 1; i <= count; ++i) topics(i).level = static_cast<std::int32_t>(in.number(4));
    // A reduced count can be read without running short, so it must also equal the stated one.
    // Bytes left after the levels do not matter.
    if (complete) *complete = !in.ranShort() && count == stated;
    return true;
}

bool readHelpFile(const std::string& path, Array1<HelpTopic>& topics, std::int32_t& count, bool* complete,
                  HelpFileNotes* notes) {
    std::string bytes;
    std::string refused;
    if (!loadPlainFile(path, bytes, refused)) {
        // A refused file leaves the same empty result as a count of 0, so no topics of an earlier
        // read remain.
        topics.recreate(0);
        count = 0;
        if (complete) *complete = false;
        if (notes) *notes = HelpFileNotes{refused, 0, false};
        return false;
    }
    return readHelpBuffer(bytes, topics, count, complete, notes);
}

Array1<std::int32_t> topicTreeParents(const Array1<HelpTopic>& topics, std::int32_t count) {
    Array1<std::int32_t> parents;
    const int n = std::max(0, std::min(count, topics.size()));
    parents.recreate(n);
    // Levels 1, 0, 2, 1, 0 give parents 0, 0, 2, 2, 0: a level of 2 nests no deeper than 1.
    std::int32_t chapter = 0;
    for (int i = 1; i <= n; ++i) {
        if (topics(i).level == 0) {
            chapter = i;
            parents(i) = 0;
        } else {
            parents(i) = chapter;
        }
    }
    return parents;
}

std::string helpFileBytes(const Array1<HelpTopic>& topics, std::int32_t count) {
    // The count written is the number of topics really there, so a count that is too large or
    // negative cannot promise missing blocks.
    const int n = std::max(0, std::min(count, topics.size()));
    std::string out;
    putNumber(out, static_cast<std::uint32_t>(n), 4);
    for (int i = 1; i <= n; ++i) putString(out, topics(i).text);
    for (int i = 1; i <= n; ++i) putString(out, topics(i).title);
    for (int i = 1; i <= n; ++i) putNumber(out, static_cast<std::uint32_t>(topics(i).level), 4);
    return out;
}
