#include "FileText.h"

namespace platform::editor {

namespace {

constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

FileText::FileText(std::u16string_view codePageFor) : codePageFor_(codePageFor) {}

FileText::~FileText() = default;

void FileText::begin(bool last) {
    // The longest mark is three bytes: fewer decide only at the end.
    if (head_.size() < kUtf8Mark.size() && !last)
        return;
    glimt::TextFormat format{glimt::Encoding::Utf8, false};
    if (startsWith(head_, kUtf8Mark))
        format = {glimt::Encoding::Utf8, true};
    else if (startsWith(head_, "\xFF\xFE"))
        format = {glimt::Encoding::Utf16LE, true};
    else if (startsWith(head_, "\xFE\xFF"))
        format = {glimt::Encoding::Utf16BE, true};
    loader_ = std::make_unique<TextLoader>(format, codePageFor_);
    loader_->add(head_);
    head_.clear();
    head_.shrink_to_fit();
}

FileText::Next FileText::toCodePage() {
    // The Unicode text is given up before the code page one is begun.
    loader_.reset();
    loader_ = std::make_unique<TextLoader>(glimt::TextFormat{});
    codePage_ = true;
    return Next::FromStart;
}

FileText::Next FileText::add(std::string_view piece) {
    if (!loader_) {
        head_.append(piece.substr(0, kUtf8Mark.size()));
        piece.remove_prefix(std::min(piece.size(), kUtf8Mark.size()));
        begin(false);
        if (!loader_) {
            head_.append(piece);
            return Next::More;
        }
    }
    loader_->add(piece);
    if (!codePage_ && (loader_->failed() || loader_->metWatched()))
        return toCodePage();
    return Next::More;
}

FileText::Next FileText::finish() {
    if (!loader_)
        begin(true);
    loader_->finish();
    if (!codePage_ && (loader_->failed() || loader_->metWatched()))
        return toCodePage();
    return Next::More;
}

glimt::DocumentFormat FileText::format() const {
    const glimt::TextFormat f = loader_->format();
    // Without a mark, only a multi-byte sequence makes UTF-8: ASCII alone is the code page, whose
    // text is the same, byte for byte and chunk for chunk.
    if (codePage_ ||
        (f.encoding == glimt::Encoding::Utf8 && !f.byteOrderMark && !loader_->multiByte()))
        return {};
    return {f, loader_->firstLineBreak()};
}

} // namespace platform::editor
