/*
 * Keeps one process-wide pointer to the shell in force; overrides swap it and put the previous one
 * back, so nested ones must end in reverse order.
 */
#include "Shell.h"

#include "DesktopShell.h"

namespace platform {

namespace {

Shell*& current() {
    static DesktopShell desktop;
    static Shell* shell = &desktop;
    return shell;
}

} // namespace

Shell& shell() {
    return *current();
}

ShellOverride::ShellOverride(Shell& replacement) : previous_(current()) {
    current() = &replacement;
}

ShellOverride::~ShellOverride() {
    current() = previous_;
}

} // namespace platform
