// Runs a piece of a test as another user: a forked child that switches to an unused uid (no account is
// needed), so tests of what one user may do to another's files run whenever the suite runs as root.
#pragma once

#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

struct ChildRun {
    bool ran = false;  // false: not root, or the child could not switch users
    int code = -1;     // what the function returned
    std::string text;  // what it wrote to `out`
};

// Users no account on a test machine has.
inline constexpr uid_t kUserA = 42301;
inline constexpr uid_t kUserB = 42302;
inline constexpr gid_t kFamilyGroup = 42400;

// fn runs in the child as uid (its own group uid, and the supplementary groups given); it returns a
// code below 100 and may fill `out`. No gtest in the child: the parent checks what came back.
inline ChildRun runAsUser(uid_t uid, const std::function<int(std::string& out)>& fn,
                          const std::vector<gid_t>& groups = {}) {
    ChildRun r;
    if (::geteuid() != 0) return r;
    int fds[2];
    if (::pipe(fds) != 0) return r;
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(101);
        std::string out;
        const int code = fn(out);
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.ran = WIFEXITED(status) && WEXITSTATUS(status) != 101;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
