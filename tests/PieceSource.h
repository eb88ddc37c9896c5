#pragma once

#include "files/WriteSource.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <new>
#include <string_view>

namespace fixture {

// A text handed over to a write in the pieces given, saying the size given, failing instead of
// giving the piece at failAt (-1: never), by answering false or by throwing.
class PieceSource final : public files::WriteSource {
public:
    PieceSource(QList<QByteArray> pieces, std::uint64_t size, int failAt, bool throws = false)
        : pieces_(std::move(pieces)), size_(size), failAt_(failAt), throws_(throws) {}
    std::uint64_t size() const override { return size_; }
    void rewind() override { next_ = 0; }
    bool next(std::string_view& piece) override {
        if (next_ == failAt_ && throws_)
            throw std::bad_alloc();
        if (next_ == failAt_)
            return false;
        piece = next_ < pieces_.size() ? std::string_view(pieces_[next_].constData(),
                                                          std::size_t(pieces_[next_].size()))
                                       : std::string_view();
        ++next_;
        return true;
    }

private:
    QList<QByteArray> pieces_;
    std::uint64_t size_;
    qsizetype failAt_;
    bool throws_;
    qsizetype next_ = 0;
};

} // namespace fixture
