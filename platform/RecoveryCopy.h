#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace platform {

// A copy of a file's old text, kept while the file is written over in place, where the user can
// find it if the save is cut short: "glimt/recovery" under the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state), or under the cache folder when the state folder takes
// no file. It goes once the save has gone through, and stays when it did not.
class RecoveryCopy {
public:
    // Makes the copy, on the disk before it returns. Empty, with error set to the reason, when no
    // copy could be made anywhere; folder is then the first place it was tried.
    static RecoveryCopy make(const QByteArray& fileName, std::string_view old, int& error,
                             QString& folder);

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

    bool isNull() const { return path_.isEmpty(); }
    QString path() const;
    // The save went through, or left the old text as it was: the copy is no longer needed.
    void discard();

private:
    explicit RecoveryCopy(QByteArray path) : path_(std::move(path)) {}
    QByteArray path_;
};

} // namespace platform
