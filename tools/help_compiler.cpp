// pursely-helpc: compiles the help source into the help file, and lists the topics of a help file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "help/help_file.h"
#include "base/ansi.h"
#include "tools/help_source.h"

namespace {

const char* kUsage =
    "usage: pursely-helpc SOURCE OUTPUT   compile a help source into a help file\n"
    "       pursely-helpc --list FILE      list the topics of a help file\n";

// An empty file counts as read: inserting an empty buffer sets the fail flag on s, not on in. The
// empty source then reaches compileHelpSource, which answers that there are no topics.
bool readAll(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

// Written beside the target and renamed over it, so a failed run never leaves half a file.
bool writeAll(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // because buffered bytes may fail to reach the disk only at that point. The rename is tried
    // only when both the write and the close went well.
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Returns the exit status for main. A damaged file still has its topics printed, but ends with 1
// so that a script notices.
int list(const char* path) {
    Array1<HelpTopic> topics;
    std::int32_t count = 0;
    bool complete = false;
    if (!readHelpFile(path, topics, count, &complete)) {
        std::fprintf(stderr, "pursely-helpc: %s has no help topics (or is not a readable file)\n", path);
        return 1;
    }
    const Array1<std::int32_t> parents = topicTreeParents(topics, count);
    for (int i = 1; i <= count; ++i) {
        const HelpTopic& t = topics(i);
        // A parent of 0 means a top-level topic, printed without indent. Titles are held in
        // Windows-1252 and converted for the terminal, while the size counts the stored bytes of
        // the text.
        std::printf("%4d  %s%s  (%zu bytes)\n", i, parents(i) != 0 ? "    " : "", utf8FromAnsi(t.title).c_str(),
                    t.text.size());
    }
    if (!complete) {
        // The help window shows such a file as it reads; say that it is damaged.
        std::fprintf(stderr,
                     "pursely-helpc: %s is shorter than its counts promise: the texts past its end read blank\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Tested before the compile form, which also has three arguments; a source file really named
    // --list has to be given as ./--list.
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return list(argv[2]);
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string source;
    if (!readAll(argv[1], source)) {
        std::fprintf(stderr, "pursely-helpc: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const HelpCompileResult r = compileHelpSource(source, argv[1]);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    // Reached only after a clean compile, so an error in the source leaves an existing output file
    // as it was.
    if (!writeAll(argv[2], r.bytes)) {
        std::fprintf(stderr, "pursely-helpc: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
