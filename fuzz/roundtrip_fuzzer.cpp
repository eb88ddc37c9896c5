// A file's bytes through the document editor and back out, as opening and then saving does:
// platform::RichEdit::setText, then text(), the bytes a save writes. Every byte other than CR and
// LF must come back where it was, and every line break, whether CR LF, a lone CR or a lone LF,
// must come back as CR LF.
//     ./roundtrip_fuzzer -max_total_time=600 corpus-work fuzz/corpus/roundtrip

#include "LineBreaks.h"
#include "QtOffscreen.h"
#include "platform/RichEdit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::string expected = withCrLf(file);
    {
        platform::RichEdit edit;
        edit.setText(file);
        const std::string saved = edit.text();
        if (saved != expected)
            __builtin_trap();
        if (edit.textLength() != int(saved.size()) || edit.isModified())
            __builtin_trap();
        // Opening what was saved changes nothing more.
        edit.setText(saved);
        if (edit.text() != saved)
            __builtin_trap();
        // The whole text selected reads back the same, through the walk's own path.
        edit.selectAllText();
        if (edit.selText() != saved || edit.selStart() != 0 ||
            edit.selLength() != int(saved.size()))
            __builtin_trap();
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}
