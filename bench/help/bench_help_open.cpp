// Opening the help window (offscreen) on the largest help files it reads: 8 MB of empty topics
// announcing 8 million (cut to the limit), the limit's count of topics with titles that fill the file,
// and topics of the longest bodies. Run one case per process to see its peak memory:
//   /usr/bin/time -v build/bin/bench_help_open --benchmark_filter='OpenHelp/0'
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/window_bench.h"
#include "help/help_file.h"
#include "help/help_window.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

namespace {

std::string helpFile(int shape) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_help_open_" + std::to_string(shape) + ".ahp")).string();
    std::string bytes;
    if (shape == 0) {
        bytes.assign(kMaxHelpFileSize, '\0');
        const std::uint32_t stated = 8000000;
        std::memcpy(bytes.data(), &stated, 4);
    } else {
        const int count = shape == 1 ? kMaxHelpTopics : 125;
        Array1<HelpTopic> topics;
        topics.recreate(count);
        for (int i = 1; i <= count; ++i) {
            topics(i).level = i % 20 == 1 ? 0 : 1;
            if (shape == 1) {
                topics(i).title = "Topic " + std::to_string(i) + " " + std::string(800, 'x');
                topics(i).text = "A line.";
            } else {
                topics(i).title = "Topic " + std::to_string(i);
                topics(i).text = std::string(kMaxHelpString, 'y');
            }
        }
        bytes = helpFileBytes(topics, count);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// range(0): 0 empty topics past the count limit, 1 the most topics with long titles, 2 the longest bodies.
void OpenHelp(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const std::string path = helpFile(shape);
    int topics = 0;
    for (auto _ : state) {
        if (shape == 0) tk::testing::queueMessageBoxAnswer(tk::IDOK);  // the cut is told
        tk::testing::onWindowOpen(kDefaultHelpTitle, [&](tk::Window w) {
            topics = helpState.topicCount;
            tk::endDialog(w);
        });
        openHelpWindow(path, "");
    }
    std::filesystem::remove(path);
    state.counters["topics"] = topics;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(OpenHelp)->ArgName("shape")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::startWindows(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
