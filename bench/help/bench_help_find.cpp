// F3 (Next) in the help window over a help file of 500 topics of 16 KB each (near the 8 MB a help file
// may hold), offscreen, until "No more found" (answered at once). The search stands at the one match in
// the first topic, so the step passes every topic to the last; or at the one match of the last topic, so
// it passes only the rest of that one. The whole-word keys ("key", "lock") meet a rejected candidate
// ("keyboard", "locksmith") in every line of every topic.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/support/window_bench.h"
#include "help/find.h"
#include "help/help_file.h"
#include "help/help_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr int kTopics = 500;
constexpr std::size_t kTopicBytes = 16 * 1024;

// Lines of ordinary words, each with a "keyboard" and a "locksmith"; the keys themselves only in the
// closing line given.
std::string topicText(std::mt19937& random, const std::string& closing) {
    static const char* words[] = {"budget", "fund",  "category", "transaction", "window", "amount", "balance",
                                  "split",  "print", "search",   "filter",      "topic",  "the",    "of"};
    std::string t;
    while (t.size() < kTopicBytes - 200) {
        for (int k = 0; k < 9; ++k) {
            t += words[random() % 14];
            t += ' ';
        }
        t += "keyboard locksmith.\r\n";
    }
    t += closing;
    t.resize(kTopicBytes, ' ');
    return t;
}

std::string writeHelpFile() {
    std::mt19937 random(17);
    Array1<HelpTopic> topics;
    topics.recreate(kTopics);
    for (int i = 1; i <= kTopics; ++i) {
        topics(i).title = "Topic " + std::to_string(i);
        topics(i).level = i % 10 == 1 ? 0 : 1;
    }
    const std::string path = (std::filesystem::temp_directory_path() / "bench_help_find.ahp").string();
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= kTopics; ++i)
        topics(i).text = topicText(random, i == 1 ? "The key, a zebra.\r\n" : i == kTopics ? "A lock, a yak.\r\n" : "");
    out << helpFileBytes(topics, kTopics);
    return path;
}

// Shows the match in the given topic as the step before left it, then times F3 to "No more found".
void nextToNoMoreFound(benchmark::State& state, int fromTopic, const std::string& key, bool wholeWord) {
    const tk::Window w = helpWindow();
    const std::string& text = helpState.topics(fromTopic).text;
    const int position = static_cast<int>(text.rfind(key)) + 1;
    const int length = static_cast<int>(key.size());
    for (auto _ : state) {
        state.PauseTiming();
        helpFind = HelpFindState{};
        helpFind.searchText = key;
        helpFind.wholeWord = wholeWord;
        helpFind.searchTopic = fromTopic;
        helpFind.lastMatchPos = position;
        helpFind.lastMatchItem = helpState.topicItems(fromTopic);
        tk::treeSelect(w, kHelpTree, helpState.topicItems(fromTopic));
        tk::setTextSelection(w, kHelpText, position - 1, position - 1 + length);
        tk::testing::queueMessageBoxAnswer(tk::IDOK);
        const std::size_t boxes = tk::testing::messageBoxes().size();
        state.ResumeTiming();
        tk::sendCommand(w, kHelpFindNext);
        state.PauseTiming();
        if (tk::testing::messageBoxes().size() != boxes + 1 ||
            tk::testing::messageBoxes().back().text != "No more found") {
            state.SkipWithError("the step did not end with No more found");
            break;
        }
        state.ResumeTiming();
    }
}

void NextPassingEveryTopic(benchmark::State& state) {
    const bool whole = state.range(0) != 0;
    nextToNoMoreFound(state, 1, whole ? "key" : "zebra", whole);
}
BENCHMARK(NextPassingEveryTopic)->ArgName("wholeWord")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void NextFromTheLastTopic(benchmark::State& state) {
    const bool whole = state.range(0) != 0;
    nextToNoMoreFound(state, kTopics, whole ? "lock" : "yak", whole);
}
BENCHMARK(NextFromTheLastTopic)->ArgName("wholeWord")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::startWindows(argc, argv);
    const std::string path = writeHelpFile();
    // The benchmarks run inside the help window's loop.
    int code = -1;
    tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
        code = benchsupport::runBenchmarks(argc, argv);
        tk::endDialog(w);
    });
    openHelpWindow(path, "");
    std::filesystem::remove(path);
    if (code < 0) {
        const auto& boxes = tk::testing::messageBoxes();
        std::fprintf(stderr, "The help window did not open: %s\n", boxes.empty() ? "" : boxes.back().text.c_str());
        return 1;
    }
    return code;
}
