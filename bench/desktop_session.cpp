// A user's session with a desktop editor, timed from outside and the same way for any program, on
// an X display with a window manager and nothing else (Xvfb): the program started on a file, until
// its window shows the text; its memory once it has gone idle; select all, until painted, and
// copy, until another client has pasted the text whole; key presses at the end and in the middle
// of the text, each until its pixels changed; a save, until the file holds the text with the keys
// typed; a window of the program's own (Statistics), until painted. Keys go in through the XTest
// extension, as a keyboard's do; every wait is for a condition, bounded, and says what it waited
// for when the bound passes. Prints "name value" lines for bench/side_by_side.sh.
//     desktop_session [OPTIONS] -- COMMAND... FILE
// --shown N          wait for N dark pixels on the screen (else: until the window holds still,
//                    and print their count as "chrome")
// --original PATH    the text FILE holds, for checking the copy and the save against
// --keys N           key presses at the end of the text (Ctrl+End, Home, then N letters)
// --goto KEYS        the program's go-to-line keys: N more in the middle of the text
// --middle SX,SY,TX,TY  for a program without a go-to-line: the middle of the text reached with
//                    a middle click at SX,SY of its window (a scroll bar's jump to that place) and
//                    the caret put there by a click at TX,TY of the text (negative: from the
//                    right or bottom edge); N more keys there
// --copy             select all (Ctrl+A) and copy (Ctrl+C)
// --save KEYS        the keys that save; "|" between keys waits for the screen to hold still
// --statistics KEYS  the keys that open the Statistics window, "|" as for --save
// --statistics-title TITLE  that window's title, waited for as the window with the keyboard
// --shots FOLDER     the screen at each timeout, as STEP.ppm there
// --bound S          seconds any one wait may take (120)
#include "ClipboardRead.h"
#include "SameText.h"
#include "ScreenWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::Clock;
using bench::secondsSince;

struct Options {
    long shown = 0;
    std::string original;
    int keys = 0;
    std::string gotoKeys;
    std::vector<int> middle; // SX, SY, TX, TY
    bool copy = false;
    std::string save;
    std::string statistics;
    std::string statisticsTitle;
    std::string shots;
    double bound = 120;
    std::vector<char*> command;
};

// A file's bytes, mapped read-only.
class Mapped {
public:
    explicit Mapped(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<const char*>(p);
                size_ = std::size_t(st.st_size);
            }
        }
        ::close(fd);
    }
    ~Mapped() {
        if (data_)
            ::munmap(const_cast<char*>(data_), size_);
    }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    std::string_view bytes() const { return {data_ ? data_ : "", size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

long long procStatusKiB(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stoll(line.substr(n + 1));
    return -1;
}

// User and system time of the whole process, in clock ticks.
long long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

class Session {
public:
    Session(Display* display, const Options& options)
        : display_(display), options_(options), screen_(display), clipboard_(display, screen_) {}

    int run();

private:
    Clock::time_point deadline() const {
        return Clock::now() + std::chrono::milliseconds(long(options_.bound * 1000));
    }
    void timeout(const char* step, const std::string& what) {
        std::printf("timeout %s: waited %.0f s for %s\n", step, options_.bound, what.c_str());
        std::fflush(stdout);
        stalled_ = true;
        if (!options_.shots.empty())
            screen_.writePpm(options_.shots + "/" + step + ".ppm");
    }
    // After a wait that timed out the program may still be at it: the next step only once it
    // is idle again, else the session ends here, saying so.
    bool goOn(const char* next) {
        if (!stalled_)
            return true;
        Clock::time_point since;
        if (abandoned_)
            return false;
        if (!idle(since)) {
            abandoned_ = true;
            std::printf("abandoned before %s: the program used processor time all of %.0f s\n",
                        next, options_.bound);
            return false;
        }
        stalled_ = false;
        return true;
    }
    bool idle(Clock::time_point& since);
    void launch();
    bool waitShown();
    bool waitActive();
    void waitIdle();
    void selectAndCopy();
    void typeKeys(const char* name, int count);
    void middleKeys();
    void middleByPointer();
    void click(unsigned button, int x, int y);
    Window activeWindow();
    void save();
    void statistics();
    void end();
    std::string activeTitle();

    // Presses one key with its modifiers, as "ctrl+End", "alt", "Return" or "x".
    bool key(const std::string& chord);
    // Keys separated by spaces; "|" waits for the screen to hold still. Returns the time the
    // last group's first key went out.
    Clock::time_point keys(const std::string& sequence);
    bool still() {
        return screen_.waitStill(std::chrono::milliseconds(300),
                                 Clock::now() + std::chrono::seconds(30));
    }

    Display* display_;
    const Options& options_;
    bench::ScreenWatch screen_;
    bench::ClipboardRead clipboard_;
    pid_t child_ = -1;
    Clock::time_point start_;
    int typed_ = 0;
    std::size_t lines_ = 0;
    bool stalled_ = false;
    bool abandoned_ = false;
};

void Session::launch() {
    start_ = Clock::now();
    child_ = fork();
    if (child_ == 0) {
        setpgid(0, 0);
        // The program's own chatter must not mix with the figures printed here.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(options_.command[0], options_.command.data());
        _exit(127);
    }
}

bool Session::waitShown() {
    if (options_.shown > 0) {
        if (!screen_.waitUntil(deadline(),
                               [&] { return screen_.darkPixels() >= options_.shown; })) {
            timeout("shown", std::to_string(options_.shown) + " dark pixels, had " +
                                 std::to_string(screen_.darkPixels()));
            return false;
        }
        std::printf("shown %.4f\n", secondsSince(start_));
        return true;
    }
    // The window without text: the count once it has held still for three seconds.
    if (!screen_.waitUntil(deadline(), [&] { return screen_.darkPixels() > 0; }) ||
        !screen_.waitStill(std::chrono::seconds(3), deadline())) {
        timeout("chrome", "a window that holds still");
        return false;
    }
    std::printf("chrome %ld\n", screen_.darkPixels());
    return true;
}

bool Session::waitActive() {
    const Window root = DefaultRootWindow(display_);
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    const auto cardinal = [&](Window w, Atom property, Atom type) -> long {
        Atom t = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(display_, w, property, 0, 1, False, type, &t, &format, &n, &after,
                               &data) == Success &&
            data && n == 1 && format == 32)
            value = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return value;
    };
    const bool ok = screen_.waitUntil(deadline(), [&] {
        const long w = cardinal(root, active, XA_WINDOW);
        return w > 0 && cardinal(Window(w), pidAtom, XA_CARDINAL) == child_;
    });
    if (!ok)
        timeout("active", "the program's window to have the keyboard");
    // The pointer off every window, so that nothing lights up under it.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), 0, 0, CurrentTime);
    XFlush(display_);
    return ok;
}

bool Session::idle(Clock::time_point& since) {
    // Idle: no processor time used over a whole second, read ten times a second.
    long long last = cpuTicks(child_);
    since = Clock::now();
    auto read = Clock::now();
    return screen_.waitUntil(deadline(), [&] {
        if (Clock::now() - read < std::chrono::milliseconds(100))
            return false;
        read = Clock::now();
        const long long now = cpuTicks(child_);
        if (now != last) {
            last = now;
            since = read;
        }
        return read - since >= std::chrono::seconds(1);
    });
}

void Session::waitIdle() {
    Clock::time_point since;
    if (!idle(since))
        timeout("idle", "a second without processor time");
    std::printf("idle %.4f\n", std::chrono::duration<double>(since - start_).count());
    std::printf("held_kib %lld\n", procStatusKiB(child_, "VmRSS"));
    std::printf("peak_open_kib %lld\n", procStatusKiB(child_, "VmHWM"));
}

bool Session::key(const std::string& chord) {
    std::vector<KeyCode> codes;
    std::size_t from = 0;
    for (;;) {
        const std::size_t plus = chord.find('+', from + 1);
        std::string name = chord.substr(from, plus == std::string::npos ? plus : plus - from);
        if (name == "ctrl")
            name = "Control_L";
        else if (name == "alt")
            name = "Alt_L";
        else if (name == "shift")
            name = "Shift_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        if (code == 0) {
            std::printf("error no key for %s\n", name.c_str());
            return false;
        }
        codes.push_back(code);
        if (plus == std::string::npos)
            break;
        from = plus + 1;
    }
    for (const KeyCode c : codes)
        XTestFakeKeyEvent(display_, c, True, CurrentTime);
    for (auto c = codes.rbegin(); c != codes.rend(); ++c)
        XTestFakeKeyEvent(display_, *c, False, CurrentTime);
    XFlush(display_);
    return true;
}

Clock::time_point Session::keys(const std::string& sequence) {
    std::istringstream in(sequence);
    std::string word;
    auto sent = Clock::now();
    bool first = true;
    while (in >> word) {
        if (word == "|") {
            still();
            first = true;
            continue;
        }
        if (first)
            sent = Clock::now();
        first = false;
        key(word);
    }
    return sent;
}

void Session::selectAndCopy() {
    const Mapped original(options_.original);
    still();
    screen_.markReference();
    const auto sent = keys("ctrl+a");
    const bool drawn = screen_.waitUntil(deadline(), [&] {
        return screen_.differingFromReference() > bench::ScreenWatch::kCaretPixels;
    });
    if (!drawn)
        return timeout("select", "the selection drawn");
    std::printf("select %.4f\n", secondsSince(sent));
    still();
    clipboard_.own();
    const auto copied = keys("ctrl+c");
    if (!clipboard_.waitOwner(deadline()))
        return timeout("copy", "the program to take the clipboard");
    std::printf("copy_owner %.4f\n", secondsSince(copied));
    bench::SameText same(original.bytes());
    const bool whole =
        clipboard_.paste(deadline(), [&](const char* d, std::size_t n) { same.feed(d, n); });
    if (!whole)
        timeout("paste",
                "the clipboard's text whole, had " + std::to_string(same.received()) + " bytes");
    else
        std::printf("copy_whole %.4f\n", secondsSince(copied));
    std::printf("copy_check %s\n", same.verdict().c_str());
    // The selection off again, the caret where the keys start.
    keys("ctrl+End");
}

void Session::typeKeys(const char* name, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        still();
        screen_.markReference();
        const auto sent = keys("x");
        const bool drawn = screen_.waitUntil(deadline(), [&] {
            return screen_.differingFromReference() > bench::ScreenWatch::kCaretPixels;
        });
        if (!drawn)
            return timeout(name, "a typed letter drawn");
        times.push_back(secondsSince(sent));
        ++typed_;
    }
    if (times.empty())
        return;
    std::printf("%s_first %.5f\n", name, times.front());
    std::sort(times.begin(), times.end());
    std::printf("%s_median %.5f\n%s_slowest %.5f\n", name, times[times.size() / 2], name,
                times.back());
}

void Session::middleKeys() {
    still();
    keys(options_.gotoKeys + " |");
    // The line in the middle, typed digit by digit into the program's own box.
    for (const char d : std::to_string(lines_ / 2 + 1))
        key(std::string(1, d));
    keys("Return | Home");
    typeKeys("key_middle", options_.keys);
}

Window Session::activeWindow() {
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    Window w = 0;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW,
                           &type, &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
        w = Window(*reinterpret_cast<long*>(data));
    if (data)
        XFree(data);
    return w;
}

// A click of button at x, y of the active window, as a mouse's; a negative x or y counts from its
// right or bottom edge.
void Session::click(unsigned button, int x, int y) {
    const Window root = DefaultRootWindow(display_);
    const Window w = activeWindow();
    XWindowAttributes a{};
    XGetWindowAttributes(display_, w, &a);
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display_, w, root, x < 0 ? a.width + x : x, y < 0 ? a.height + y : y, &rx,
                          &ry, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rx, ry, CurrentTime);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XFlush(display_);
}

void Session::middleByPointer() {
    still();
    screen_.markReference();
    click(2, options_.middle[0], options_.middle[1]);
    // The jump shows another part of the text: far more pixels change than a caret's.
    const bool moved = screen_.waitUntil(deadline(), [&] {
        return screen_.differingFromReference() > 20 * bench::ScreenWatch::kCaretPixels;
    });
    if (!moved)
        return timeout("key_middle", "the view to move to the middle");
    still();
    click(1, options_.middle[2], options_.middle[3]);
    keys("| Home");
    typeKeys("key_middle", options_.keys);
}

void Session::save() {
    const std::string path = options_.command.end()[-2];
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    const Mapped original(options_.original);
    std::string verdict = "nothing written";
    bool saved = false;
    const auto written = [&] {
        alignas(inotify_event) char buffer[4096];
        bool ours = false;
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                ours |= e->len > 0 && name == e->name;
                p += sizeof(inotify_event) + e->len;
            }
        if (!ours)
            return false;
        const Mapped now(path);
        bench::SameText same(original.bytes(), 'x');
        same.feed(now.bytes().data(), now.bytes().size());
        verdict = same.verdict();
        if (same.typedFound() != std::size_t(typed_))
            verdict += ", " + std::to_string(same.typedFound()) + " of " + std::to_string(typed_) +
                       " typed letters";
        saved = verdict.rfind("same", 0) == 0 && same.typedFound() == std::size_t(typed_);
        return saved;
    };
    still();
    const auto sent = keys(options_.save);
    // The folder's events come on their own descriptor: the wait reads it between X events.
    const bool done = screen_.waitUntil(deadline(), [&] {
        pollfd p{watch, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && written();
    });
    ::close(watch);
    if (!done)
        return timeout("save",
                       "the file to hold the text with the typed letters (last: " + verdict + ")");
    std::printf("save %.4f\nsave_check %s\n", secondsSince(sent), verdict.c_str());
}

std::string Session::activeTitle() {
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const Window w = activeWindow();
    std::string title;
    if (w &&
        XGetWindowProperty(display_, w, name, 0, 256, False, utf8, &type, &format, &n, &after,
                           &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), n);
    if (data)
        XFree(data);
    return title;
}

void Session::statistics() {
    still();
    screen_.markReference();
    const auto sent = keys(options_.statistics);
    // The window of that name with the keyboard: what comes before it (a progress window, the
    // menu closing) is not the answer.
    const bool shown =
        screen_.waitUntil(deadline(), [&] { return activeTitle() == options_.statisticsTitle; });
    if (!shown)
        return timeout("statistics", "a window named " + options_.statisticsTitle);
    // Its figures may come after its frame: the last change before it holds still.
    if (!screen_.waitStill(std::chrono::milliseconds(500), deadline()))
        return timeout("statistics", "the window to hold still");
    std::printf("statistics %.4f\n",
                std::chrono::duration<double>(screen_.lastChange() - sent).count());
    keys("Escape");
}

void Session::end() {
    std::printf("peak_kib %lld\n", procStatusKiB(child_, "VmHWM"));
    std::fflush(stdout);
    kill(-child_, SIGTERM);
    // The end waited for on the process's own descriptor, five seconds at most, then forced.
    const int pidfd = int(syscall(SYS_pidfd_open, child_, 0));
    pollfd p{pidfd, POLLIN, 0};
    if (pidfd < 0 || ::poll(&p, 1, 5000) <= 0)
        kill(-child_, SIGKILL);
    if (pidfd >= 0)
        ::close(pidfd);
    waitpid(child_, nullptr, 0);
}

int Session::run() {
    {
        const Mapped original(options_.original);
        const std::string_view text = original.bytes();
        lines_ = std::size_t(std::count(text.begin(), text.end(), '\n')) + 1;
        std::size_t characters = 0;
        for (const char c : text)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        std::printf("bytes %zu\ncharacters %zu\nlines %zu\n", text.size(), characters, lines_);
    }
    // Xvfb's empty screen is black: made white, only what the windows draw counts as dark.
    const Window root = DefaultRootWindow(display_);
    XSetWindowBackground(display_, root, WhitePixel(display_, DefaultScreen(display_)));
    XClearWindow(display_, root);
    XSync(display_, False);
    screen_.markReference();
    launch();
    const bool ok = waitShown() && waitActive();
    if (ok) {
        waitIdle();
        if (options_.copy && goOn("the copy"))
            selectAndCopy();
        if (options_.keys > 0 && goOn("the keys")) {
            keys("ctrl+End Home");
            typeKeys("key_end", options_.keys);
        }
        if (options_.keys > 0 && !options_.gotoKeys.empty() && goOn("the keys in the middle"))
            middleKeys();
        else if (options_.keys > 0 && options_.middle.size() == 4 && goOn("the keys in the middle"))
            middleByPointer();
        if (!options_.save.empty() && goOn("the save"))
            save();
        if (!options_.statistics.empty() && goOn("Statistics"))
            statistics();
    }
    end();
    return ok ? 0 : 3;
}

} // namespace

int main(int argc, char* argv[]) {
    Options o;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--copy") {
            o.copy = true;
            continue;
        }
        if (a == "--shown")
            o.shown = std::atol(value);
        else if (a == "--original")
            o.original = value;
        else if (a == "--keys")
            o.keys = std::atoi(value);
        else if (a == "--goto")
            o.gotoKeys = value;
        else if (a == "--middle") {
            std::istringstream in(value);
            for (std::string n; std::getline(in, n, ',');)
                o.middle.push_back(std::atoi(n.c_str()));
            if (o.middle.size() != 4) {
                std::fprintf(stderr, "--middle wants SX,SY,TX,TY\n");
                return 2;
            }
        } else if (a == "--save")
            o.save = value;
        else if (a == "--statistics")
            o.statistics = value;
        else if (a == "--statistics-title")
            o.statisticsTitle = value;
        else if (a == "--shots")
            o.shots = value;
        else if (a == "--bound")
            o.bound = std::atof(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
        ++i;
    }
    for (++i; i < argc; ++i)
        o.command.push_back(argv[i]);
    if (o.command.size() < 2) {
        std::fprintf(stderr, "usage: %s [OPTIONS] -- COMMAND... FILE\n", argv[0]);
        return 2;
    }
    if (o.original.empty())
        o.original = o.command.back();
    o.command.push_back(nullptr);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "the display has no XTest extension\n");
        return 2;
    }
    int status = 0;
    {
        Session session(display, o);
        status = session.run();
    }
    std::fflush(stdout);
    XCloseDisplay(display);
    return status;
}
