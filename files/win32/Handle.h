/*
 * Owns a Win32 handle and closes it once, on reset or destruction, and declares the helpers that
 * read a file's stamp and final path from an open handle.
 */
#pragma once

#include "Win32Files.h"

#include <windows.h>

namespace files::win32 {

// A handle that closes itself.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    // CreateFileW fails with INVALID_HANDLE_VALUE, other calls with null.
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (valid())
            ::CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_;
};

Stamp stampOfHandle(HANDLE h);
std::wstring finalPathOfHandle(HANDLE h);

// The false result lets a bool function record the error and leave in one statement.
inline bool systemFailure(Failure& failure, DWORD error) {
    failure = Failure{Failure::Kind::System, error, {}};
    return false;
}

} // namespace files::win32
