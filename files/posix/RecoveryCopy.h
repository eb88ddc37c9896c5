#pragma once

#include "files/Failure.h"

#include <string>
#include <string_view>

namespace files::posix {

// A copy of a file's old text, kept while the file is written over in place, where the user can
// find it if the save is cut short (Recovery.h says where). It goes once the save has gone
// through, and stays when it did not.
class RecoveryCopy {
public:
    // Makes the copy, on the disk before it returns. False with the reason when no copy could be
    // made, or the folder for it is not the user's alone.
    static bool make(const std::string& fileName, std::string_view old, RecoveryCopy& copy,
                     Failure& failure);

    RecoveryCopy() = default;
    RecoveryCopy(RecoveryCopy&& other) noexcept : path_(std::move(other.path_)) {
        other.path_.clear();
    }
    RecoveryCopy& operator=(RecoveryCopy&& other) noexcept {
        path_ = std::move(other.path_);
        other.path_.clear();
        return *this;
    }
    RecoveryCopy(const RecoveryCopy&) = delete;
    ~RecoveryCopy() = default;

    const std::string& path() const { return path_; }
    // The save went through, or left the old text as it was: the copy is no longer needed.
    void discard();

private:
    std::string path_;
};

} // namespace files::posix
