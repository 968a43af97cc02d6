/*
 * Turns UTF-8 help source into the bytes of a help file in two passes. compileHelpSource first
 * walks the lines, opening a draft at each marker and adding the converted body lines to the
 * latest draft; then it joins each draft's lines into a topic and hands the topics to
 * helpFileBytes. Text is converted to Windows-1252 before its length is checked, so the limits
 * count bytes as stored. The first problem ends the work with an error naming a source line.
 */
#include "tools/help_source.h"

#include <cstdio>
#include <vector>

#include "help/help_file.h"
#include "base/ansi.h"

namespace {

struct Line {
    std::string_view text;
    int number = 0;
};

// The lines are views into source, which must outlive them. A final line feed adds no extra line:
// "a\n" gives one line, "a\n\nb" gives three, the second empty.
std::vector<Line> splitLines(std::string_view source) {
    std::vector<Line> lines;
    int number = 0;
    while (!source.empty()) {
        const std::size_t lf = source.find('\n');
        std::string_view line = source.substr(0, lf);
        // Just one CR goes, the one of a CR LF ending; a CR elsewhere stays in the line and is
        // refused by toAnsi as a control character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, ++number});
        if (lf == std::string_view::npos) break;
        source.remove_prefix(lf + 1);
    }
    return lines;
}

// UTF-8 to Windows-1252; an empty answer in `problem` means it went well.
std::string toAnsi(std::string_view utf8, bool allowTab, std::string& problem) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            problem = "the text is not UTF-8";
            return {};
        }
        // The last byte of the sequence sits at i + extra and must lie inside the text. A lone C3
        // at the end gives 0 + 1 >= 1 and is refused before the loop below could read past the
        // end.
        if (i + static_cast<std::size_t>(extra) >= utf8.size() && extra > 0) {
            problem = "the text is not UTF-8";
            return {};
        }
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                problem = "the text is not UTF-8";
                return {};
            }
            // Each following byte adds six bits: for C3 A9 the lead leaves 3, and (3 << 6) | 0x29
            // gives 0xE9, e with an acute accent.
            cp = (cp << 6) | (next & 0x3F);
        }
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // Indexed by the number of following bytes, least holds the smallest code point that needs
        // that length. C0 80 decodes to 0, below 0x80, and is refused as an overlong form;
        // surrogate halves and values past the Unicode range are refused too.
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            problem = "the text is not UTF-8";
            return {};
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (cp == '\t' && allowTab) {
            out += '\t';
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) {
            problem = "a control character is not allowed here";
            return {};
        }
        char byte = 0;
        if (!ansiFromCodePoint(cp, byte)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
            problem = std::string("the character ") + hex + " is not in Windows-1252";
            return {};
        }
        out += byte;
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// One topic while its body is still being collected. lines and numbers grow together, so
// numbers[i] tells where lines[i] came from when an error is found after the whole source has been
// read.
struct Draft {
    HelpTopic topic;
    std::vector<std::string> lines;  // Windows-1252
    std::vector<int> numbers;        // source line of each
};

}  // namespace

HelpCompileResult compileHelpSource(std::string_view source, std::string_view fileName) {
    HelpCompileResult result;
    // Clears the bytes as well, so a failed result carries no help file even when the size check
    // at the end is what failed.
    auto fail = [&](int line, const std::string& what) {
        result.ok = false;
        result.bytes.clear();
        result.error = std::string(fileName) + ":" + std::to_string(line) + ": " + what;
        return result;
    };
    // A byte order mark would sit in front of the first marker and hide it, since markers are
    // recognized only at the very start of a line.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    std::vector<Draft> drafts;
    for (const Line& line : splitLines(source)) {
        std::string_view text = line.text;
        if (text.substr(0, 2) == "@#") continue;
        // The marker must be followed by a blank or the end of the line, so "@chapters" is not
        // taken for a chapter and ends up as an unknown marker below.
        const bool chapter = text.substr(0, 8) == "@chapter" && (text.size() == 8 || text[8] == ' ');
        const bool topic = text.substr(0, 6) == "@topic" && (text.size() == 6 || text[6] == ' ');
        if (chapter || topic) {
            std::string problem;
            Draft d;
            d.topic.level = chapter ? 0 : 1;
            d.topic.title = toAnsi(trimmed(text.substr(chapter ? 8 : 6)), false, problem);
            if (!problem.empty()) return fail(line.number, problem);
            if (d.topic.title.size() > kMaxHelpString)
                return fail(line.number, "the title is longer than 65,535 bytes");
            // What the compiler writes the help window reads whole.
            if (drafts.size() == static_cast<std::size_t>(kMaxHelpTopics))
                return fail(line.number,
                            "more than " + std::to_string(kMaxHelpTopics) + " topics, the most the help window shows");
            drafts.push_back(std::move(d));
            continue;
        }
        if (text.substr(0, 2) == "@@") {
            text.remove_prefix(1);
        } else if (!text.empty() && text.front() == '@') {
            return fail(line.number, "unknown marker " + std::string(text.substr(0, text.find(' '))) +
                                         " (a line starting with @ must be @chapter, @topic, @# or @@)");
        }
        // Blank lines may stand before the first marker; other text there has no topic to belong
        // to.
        if (drafts.empty()) {
            if (trimmed(text).empty()) continue;
            return fail(line.number, "text before the first @chapter");
        }
        std::string problem;
        std::string ansi = toAnsi(text, true, problem);
        if (!problem.empty()) return fail(line.number, problem);
        drafts.back().lines.push_back(std::move(ansi));
        drafts.back().numbers.push_back(line.number);
    }
    if (drafts.empty()) return fail(1, "no topics (a help file needs at least one @chapter)");
    Array1<HelpTopic> topics;
    topics.recreate(static_cast<int>(drafts.size()));
    for (std::size_t k = 0; k < drafts.size(); ++k) {
        Draft& d = drafts[k];
        // first and last bound a half-open range. The lines "", "a", "", "b", "" give first = 1
        // and last = 4, so the inner empty line stays. A line holding only blanks is not empty and
        // is kept.
        std::size_t first = 0, last = d.lines.size();
        while (first < last && d.lines[first].empty()) ++first;
        while (last > first && d.lines[last - 1].empty()) --last;
        std::string body;
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) body += "\r\n";
            body += d.lines[i];
            // Checked after each line so that the error names the line that crosses the limit; the
            // CR LF pairs count too.
            if (body.size() > kMaxHelpString) return fail(d.numbers[i], "the topic's text is longer than 65,535 bytes");
        }
        d.topic.text = std::move(body);
        // drafts counts from 0, topics from 1.
        topics(static_cast<int>(k) + 1) = std::move(d.topic);
    }
    result.bytes = helpFileBytes(topics, topics.size());
    if (result.bytes.size() > kMaxHelpFileSize)
        return fail(drafts.back().numbers.empty() ? 1 : drafts.back().numbers.back(),
                    "the help file would be larger than " + std::to_string(kMaxHelpFileSize >> 20) +
                        " MB, the most the help window reads");
    result.ok = true;
    return result;
}
