// The words of a PDF file with their boxes in inches, read with pdftotext -bbox.
#pragma once

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

// Runs pdftotext through a pipe, collects its whole markup, then scans it with one regular
// expression for page starts and words. Matches come in document order, so a word belongs to the
// last page start before it. If the pipe cannot be opened, the result is empty.
struct PdfWord {
    int page = 0;  // 1-based
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

inline std::vector<PdfWord> pdfWords(const std::string& pdftotext, const std::string& pdf) {
    std::string html;
    if (FILE* pipe = popen((pdftotext + " -bbox '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) html.append(buffer, n);
        pclose(pipe);
    }
    std::vector<PdfWord> words;
    const std::regex tag(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m.str(0) == "<page ") {
            ++page;
            continue;
        }
        // The boxes come in points, 72 to the inch: an xMin of 36 becomes 0.5.
        words.push_back({page, std::stod(m.str(1)) / 72, std::stod(m.str(2)) / 72, std::stod(m.str(3)) / 72,
                         std::stod(m.str(4)) / 72, m.str(5)});
    }
    return words;
}
