/*
 * Opens the file once and makes its checks on that descriptor, so they hold for the very file
 * being read. The caller's check runs before its room, so a refused file costs no buffer.
 */
#include "base/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

WholeFileRead readWholeFile(const std::string& path, long long maxBytes, const WholeFileSteps& steps) {
    WholeFileRead got;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        got.refusal = WholeFileRefusal::kOpen;
        got.error = errno;
        return got;
    }
    // The err argument takes errno before close can change it.
    auto stop = [&](WholeFileRefusal why, int err = 0) {
        ::close(fd);
        got.refusal = why;
        got.error = err;
        got.size = 0;
        return got;
    };
    if (::fstat(fd, &got.status) != 0) return stop(WholeFileRefusal::kStat, errno);
    if (S_ISDIR(got.status.st_mode)) return stop(WholeFileRefusal::kFolder);
    if (!S_ISREG(got.status.st_mode)) return stop(WholeFileRefusal::kNotRegular);
    if (got.status.st_size < 0 || got.status.st_size > maxBytes) return stop(WholeFileRefusal::kTooLarge);
    if (steps.check && !steps.check(got.status)) return stop(WholeFileRefusal::kChecked);
    const auto expected = static_cast<std::size_t>(got.status.st_size);
    // An empty file asks for 0 bytes too, and a null answer refuses it.
    char* data = steps.room(expected);
    if (!data) return stop(WholeFileRefusal::kNoMemory, ENOMEM);
    // The loop goes on from the descriptor's offset, so a firstPass that reads only part must
    // leave the offset just after the bytes it counts.
    std::size_t have = steps.firstPass ? steps.firstPass(fd, data, expected) : 0;
    while (have < expected) {
        const ssize_t n = ::read(fd, data + have, expected - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return stop(WholeFileRefusal::kRead, errno);
        }
        if (n == 0) break;  // it shrank: the caller keeps what was read
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    got.size = have;
    return got;
}
