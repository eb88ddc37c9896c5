/*
 * Holds the process's one hook and calls it, when set, at each point reached.
 */
#include "Seam.h"

#include <atomic>

namespace files::seam {

namespace {

std::atomic<Hook> hook{nullptr};
std::atomic<void*> context{nullptr};

} // namespace

void setHook(Hook h, void* c) {
    // Stored before the hook, so that whoever loads the new hook finds its context in place.
    context = c;
    hook = h;
}

void reach(Point point) {
    if (const Hook h = hook.load())
        h(point, context.load());
}

} // namespace files::seam
