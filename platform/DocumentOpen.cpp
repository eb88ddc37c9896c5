#include "DocumentOpen.h"

#include "DocumentFile.h"
#include "DocumentText.h"
#include "RichEdit.h"
#include "editor/FileText.h"

namespace platform {

namespace {

// The file layer's pieces between two looks at the progress: some milliseconds of work.
constexpr std::size_t kPiecesAStep = 16;
// The most of a text shown before the rest is read: more than any screen holds.
constexpr std::size_t kPreviewUnits = 256 * 1024;

// A file's pieces made into the editor's text as they are read.
class EditorSink final : public files::PieceSink {
public:
    EditorSink(RichEdit& edit, const Progress& progress) : edit_(edit), progress_(progress) {}

    void begin(std::uint64_t statedSize) override {
        stated_ = statedSize;
        read_ = 0;
        pieces_ = 0;
        shown_ = false;
    }
    Next take(std::string_view piece) override {
        read_ += piece.size();
        if (text_.add(piece) == editor::FileText::Next::FromStart)
            return Next::FromStart;
        // The start of the text is shown while the rest is read.
        if (!shown_ && read_ < stated_ && text_.begun()) {
            shown_ = true;
            edit_.showPreview(text_.text().start(kPreviewUnits));
        }
        if (progress_ && ++pieces_ % kPiecesAStep == 0 && read_ < stated_ &&
            !progress_(double(read_) / double(stated_)))
            return Next::Stop;
        return Next::More;
    }
    Next end() override {
        return text_.finish() == editor::FileText::Next::FromStart ? Next::FromStart : Next::More;
    }
    editor::FileText& text() { return text_; }

private:
    RichEdit& edit_;
    const Progress& progress_;
    editor::FileText text_{kCodePageUnits};
    std::uint64_t stated_ = 0;
    std::uint64_t read_ = 0;
    std::size_t pieces_ = 0;
    bool shown_ = false;
};

// Whatever ends the reading, the start shown over the document goes.
struct PreviewEnds {
    RichEdit& edit;
    ~PreviewEnds() { edit.endPreview(); }
};

} // namespace

std::optional<glimt::DocumentFormat> openDocumentFile(RichEdit& edit, const QString& path,
                                                      const Progress& progress) {
    const PreviewEnds ends{edit};
    EditorSink sink(edit, progress);
    if (!readDocumentFile(path, sink))
        return std::nullopt;
    const glimt::DocumentFormat format = sink.text().format();
    edit.setLoadedText(sink.text().text(), format.text.encoding != glimt::Encoding::Cp1251);
    return format;
}

} // namespace platform
