#pragma once

#include <cstdio>
#include <string_view>

namespace glimt::check {

// Standard output with every write checked: the first failure (a full disk, a closed or broken
// pipe's EPIPE, an output that was closed) is kept, and nothing is written after it.
class Output {
public:
    explicit Output(std::FILE* to) : to_(to) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // False once anything failed.
    bool write(std::string_view bytes);
    // Hands what stdio holds to the system; false once anything failed.
    bool flush();
    // The errno of the first failure; 0 while there was none.
    int error() const { return error_; }

private:
    std::FILE* to_;
    int error_ = 0;
};

} // namespace glimt::check
