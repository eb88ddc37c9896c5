#pragma once
// The X clipboard as another program pasting from it sees it: the owner is watched through the
// XFixes extension, the text asked for as UTF-8 and taken whole, in increments when the owner
// sends it so, each piece handed to the caller as it comes.
#include "ScreenWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstddef>
#include <functional>
#include <string>

namespace bench {

class ClipboardRead {
public:
    ClipboardRead(Display* display, ScreenWatch& screen) : display_(display), screen_(screen) {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        incr_ = XInternAtom(display_, "INCR", False);
        property_ = XInternAtom(display_, "GLIMT_BENCH_PASTE", False);
        XFixesSelectSelectionInput(display_, window_, clipboard_,
                                   XFixesSetSelectionOwnerNotifyMask);
        int error = 0;
        XFixesQueryExtension(display_, &fixesEvent_, &error);
        screen_.onEvent([this](const XEvent& e) { handle(e); });
    }

    ~ClipboardRead() { XDestroyWindow(display_, window_); }

    ClipboardRead(const ClipboardRead&) = delete;
    ClipboardRead& operator=(const ClipboardRead&) = delete;

    // Takes the clipboard, so that the program's copy shows as a change of owner.
    void own() {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        ownerChanged_ = false;
    }

    bool waitOwner(Clock::time_point deadline) {
        return screen_.waitUntil(deadline, [this] { return ownerChanged_; });
    }

    // Asks for the text and takes it whole; false when it did not come by the deadline (what
    // came is then given to the caller all the same).
    bool paste(Clock::time_point deadline, std::function<void(const char*, std::size_t)> piece) {
        piece_ = std::move(piece);
        done_ = failed_ = incremental_ = false;
        XDeleteProperty(display_, window_, property_);
        XConvertSelection(display_, clipboard_, utf8_, property_, window_, CurrentTime);
        XFlush(display_);
        return screen_.waitUntil(deadline, [this] { return done_ || failed_; }) && !failed_;
    }

private:
    void handle(const XEvent& e) {
        if (e.type == fixesEvent_ + XFixesSelectionNotify) {
            const auto& n = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
            if (n.selection == clipboard_ && n.owner != window_ && n.owner != None)
                ownerChanged_ = true;
        } else if (e.type == SelectionNotify && e.xselection.requestor == window_) {
            if (e.xselection.property == None) {
                failed_ = true;
                return;
            }
            readProperty(true);
        } else if (e.type == PropertyNotify && e.xproperty.window == window_ &&
                   e.xproperty.atom == property_ && e.xproperty.state == PropertyNewValue &&
                   incremental_) {
            readProperty(false);
        }
    }

    void readProperty(bool first) {
        long offset = 0;
        bool any = false;
        for (;;) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // A quarter of a million 32-bit units a request at most, then the next offset.
            if (XGetWindowProperty(display_, window_, property_, offset, 1L << 18, False,
                                   AnyPropertyType, &type, &format, &items, &after,
                                   &data) != Success) {
                failed_ = true;
                return;
            }
            if (first && type == incr_) {
                incremental_ = true;
                XFree(data);
                XDeleteProperty(display_, window_, property_);
                XFlush(display_);
                return;
            }
            const std::size_t bytes = items * std::size_t(format / 8);
            if (bytes > 0) {
                piece_(reinterpret_cast<const char*>(data), bytes);
                any = true;
            }
            XFree(data);
            offset += long(bytes / 4);
            if (after == 0)
                break;
        }
        XDeleteProperty(display_, window_, property_);
        XFlush(display_);
        // Sent at once, the first answer is all; sent in increments, an empty one ends it.
        if (!incremental_ || !any)
            done_ = true;
    }

    Display* display_;
    ScreenWatch& screen_;
    Window window_ = 0;
    Atom clipboard_ = None, utf8_ = None, incr_ = None, property_ = None;
    int fixesEvent_ = 0;
    bool ownerChanged_ = false;
    bool done_ = false, failed_ = false, incremental_ = false;
    std::function<void(const char*, std::size_t)> piece_;
};

} // namespace bench
