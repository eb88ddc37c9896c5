#pragma once
// The screen as another X client sees it, for timings taken from outside a program: the pixels
// are read back only where the server says something was drawn (the Damage extension), with a
// full read every so often in case a drawing path escapes it. A change counts only when more
// pixels differ than a blinking caret accounts for.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class ScreenWatch {
public:
    // More differing pixels than a caret's on and off states (two pixels wide, a line high, at
    // scale 1 or 2) make a change.
    static constexpr long kCaretPixels = 160;

    explicit ScreenWatch(Display* display)
        : display_(display), root_(DefaultRootWindow(display)),
          width_(DisplayWidth(display, DefaultScreen(display))),
          height_(DisplayHeight(display, DefaultScreen(display))),
          pixels_(std::size_t(width_) * std::size_t(height_)) {
        int error = 0;
        if (XDamageQueryExtension(display_, &damageEvent_, &error))
            damage_ = XDamageCreate(display_, root_, XDamageReportNonEmpty);
        region_ = XFixesCreateRegion(display_, nullptr, 0);
        readRect(0, 0, width_, height_);
    }

    ~ScreenWatch() {
        if (damage_)
            XDamageDestroy(display_, damage_);
        XFixesDestroyRegion(display_, region_);
    }

    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool hasDamage() const { return damage_ != 0; }

    // Every other X event the caller wants to see while it waits (selection, property, map).
    void onEvent(std::function<void(const XEvent&)> handler) { other_ = std::move(handler); }

    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

    // The screen as it is now, kept as the reference that later changes are counted against.
    void markReference() {
        readRect(0, 0, width_, height_);
        reference_ = pixels_;
    }

    long differingFromReference() const {
        if (reference_.size() != pixels_.size())
            return 0;
        long n = 0;
        for (std::size_t i = 0; i < pixels_.size(); ++i)
            n += ((pixels_[i] ^ reference_[i]) & 0xFFFFFF) != 0;
        return n;
    }

    long darkPixels() const {
        long dark = 0;
        for (const std::uint32_t p : pixels_) {
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            dark += r < 100 && g < 100 && b < 100;
        }
        return dark;
    }

    Clock::time_point lastChange() const { return lastChange_; }

    // The screen as last read, as a picture to look at when a wait timed out.
    void writePpm(const std::string& path) const {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fprintf(f, "P6\n%d %d\n255\n", width_, height_);
        for (const std::uint32_t p : pixels_) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                          static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }

    // Reads what was drawn, handing other events on, until the condition holds or the deadline
    // passes; true when it held. The condition is asked after every read of the screen.
    bool waitUntil(Clock::time_point deadline, const std::function<bool()>& condition) {
        if (condition())
            return true;
        const int fd = ConnectionNumber(display_);
        auto lastFull = Clock::now();
        for (;;) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (damage_ && e.type == damageEvent_ + XDamageNotify)
                    readDamage();
                else if (other_)
                    other_(e);
            }
            // A full read now and then: a drawing path the Damage extension misses, or none.
            if (Clock::now() - lastFull > std::chrono::milliseconds(damage_ ? 100 : 5)) {
                readRect(0, 0, width_, height_);
                lastFull = Clock::now();
            }
            if (condition())
                return true;
            const auto now = Clock::now();
            if (now >= deadline)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, int(std::min<long long>(left.count() + 1, damage_ ? 100 : 5)));
        }
    }

    // Until nothing but a caret has changed for the quiet period; false when the screen was
    // still changing at the deadline.
    bool waitStill(std::chrono::milliseconds quiet, Clock::time_point deadline) {
        lastChange_ = Clock::now();
        return waitUntil(deadline, [&] { return Clock::now() - lastChange_ >= quiet; });
    }

private:
    void readDamage() {
        XDamageSubtract(display_, damage_, None, region_);
        int count = 0;
        XRectangle bounds{};
        XRectangle* rects = XFixesFetchRegionAndBounds(display_, region_, &count, &bounds);
        if (rects)
            XFree(rects);
        if (count > 0 && bounds.width > 0 && bounds.height > 0)
            readRect(bounds.x, bounds.y, bounds.width, bounds.height);
    }

    void readRect(int x, int y, int w, int h) {
        x = std::clamp(x, 0, width_);
        y = std::clamp(y, 0, height_);
        w = std::min(w, width_ - x);
        h = std::min(h, height_ - y);
        if (w <= 0 || h <= 0)
            return;
        XImage* image =
            XGetImage(display_, root_, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!image)
            return;
        // Xvfb's 24-bit screens hand out 32-bit pixels, read here without a call per pixel.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        long changed = 0;
        for (int row = 0; row < h; ++row) {
            std::uint32_t* out = pixels_.data() + std::size_t(y + row) * std::size_t(width_) + x;
            const char* in = image->data + std::size_t(row) * std::size_t(image->bytes_per_line);
            for (int col = 0; col < w; ++col) {
                std::uint32_t p = 0;
                if (direct)
                    std::memcpy(&p, in + 4 * col, 4);
                else
                    p = std::uint32_t(XGetPixel(image, col, row));
                p &= 0xFFFFFF;
                changed += out[col] != p;
                out[col] = p;
            }
        }
        XDestroyImage(image);
        if (changed > kCaretPixels)
            lastChange_ = Clock::now();
    }

    Display* display_;
    Window root_;
    int width_;
    int height_;
    int damageEvent_ = 0;
    Damage damage_ = 0;
    XserverRegion region_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint32_t> reference_;
    Clock::time_point lastChange_ = Clock::now();
    std::function<void(const XEvent&)> other_;
};

} // namespace bench
