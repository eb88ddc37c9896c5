// Times a program from its launch until its window shows text, from outside, the same way for
// any program: the screen's pixels are read every 5 ms and the dark ones (text) counted.
//     screen_probe settle -- COMMAND...      prints the count once it has held still for 3 s
//                                            (but for a blinking caret)
//     screen_probe shown COUNT -- COMMAND... prints the seconds until at least COUNT dark pixels
// "settle" on an empty file gives what the program's own window draws without any text (menus,
// labels, tool bars); "shown" then waits for that much and a screenful of text more. The program
// is ended afterwards. Needs an X display with nothing else on it (Xvfb).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long darkPixels(Display* display, Window root, int width, int height) {
    XImage* image =
        XGetImage(display, root, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long dark = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            dark += r < 100 && g < 100 && b < 100;
        }
    XDestroyImage(image);
    return dark;
}

} // namespace

int main(int argc, char* argv[]) {
    int dash = 1;
    while (dash < argc && std::strcmp(argv[dash], "--") != 0)
        ++dash;
    if (dash + 1 >= argc || dash < 2) {
        std::fprintf(stderr, "usage: %s settle|shown COUNT -- COMMAND...\n", argv[0]);
        return 2;
    }
    const bool settle = std::strcmp(argv[1], "settle") == 0;
    const long wanted = settle ? 0 : std::atol(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    // Xvfb's empty screen is black: made white, only what the windows draw counts as dark.
    XSetWindowBackground(display, root, WhitePixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    XSync(display, False);
    const long before = darkPixels(display, root, width, height);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[dash + 1], argv + dash + 1);
        _exit(127);
    }
    // A blinking caret changes a few pixels twice a second: "still" allows for that much.
    constexpr long kCaret = 200;
    long low = -1;
    long high = -1;
    auto stillSince = Clock::now();
    int status = 1;
    while (Clock::now() - start < std::chrono::seconds(120)) {
        const long dark = darkPixels(display, root, width, height) - before;
        const auto now = Clock::now();
        if (settle) {
            low = low < 0 ? dark : std::min(low, dark);
            high = std::max(high, dark);
            if (high - low > kCaret) {
                low = high = dark;
                stillSince = now;
            } else if (dark > 0 && now - stillSince > std::chrono::seconds(3)) {
                std::printf("%ld\n", high);
                status = 0;
                break;
            }
        } else if (dark >= wanted) {
            std::printf("%.3f\n", std::chrono::duration<double>(now - start).count());
            status = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-child, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return status;
}
