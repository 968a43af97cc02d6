// Times from starting a command (xdotool sending a key or a click) to the last change of a screen region,
// the region counted as settled once it stayed the same for settle_ms.
// Usage: screen_change_ms X Y W H SETTLE_MS COMMAND [ARG...]
// With SCREEN_CHANGE_EACH set in the environment it also tells each change as it sees it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: screen_change_ms X Y W H SETTLE_MS COMMAND [ARG...]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const double settle = std::atof(argv[5]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    const Window root = DefaultRootWindow(d);
    auto grab = [&] {
        XImage* img = XGetImage(d, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        std::vector<char> bytes(img->data, img->data + img->bytes_per_line * img->height);
        XDestroyImage(img);
        return bytes;
    };
    std::vector<char> last = grab();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[6], nullptr, nullptr, argv + 6, environ) != 0) return 2;
    Clock::time_point changed = start;
    bool any = false;
    while (true) {
        std::vector<char> now = grab();
        const Clock::time_point t = Clock::now();
        if (now != last) {
            changed = t;
            if (std::getenv("SCREEN_CHANGE_EACH"))
                std::fprintf(stderr, "change at %.1f\n", std::chrono::duration<double, std::milli>(t - start).count());
            any = true;
            last.swap(now);
        } else if (std::chrono::duration<double, std::milli>(t - (any ? changed : start)).count() >
                   (any ? settle : 10000)) {
            break;
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("%.1f\n", any ? std::chrono::duration<double, std::milli>(changed - start).count() : -1.0);
    return 0;
}
