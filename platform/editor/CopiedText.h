#pragma once

#include "TextDocument.h"

#include <QMimeData>

#include <string>
#include <vector>

namespace platform::editor {

// The text of a copy as the clipboard holds it: the chunks' own bytes or units, taken as they
// were when copied, made into UTF-16 only when someone asks for the text (a paste here, another
// program's request for the selection). A large copy then costs a copy of the document's compact
// text, not a string twice its size, and later edits leave it alone.
class CopiedText : public QMimeData {
    Q_OBJECT

public:
    // Takes [from, to) of the document in steps, between which progress may stop it: false then.
    bool take(const TextDocument& doc, Pos from, Pos to, const TextDocument::Progress& progress);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QByteArray utf8() const;

    struct Piece {
        std::string bytes;
        std::u16string units;
    };
    std::vector<Piece> pieces_;
    Pos length_ = 0;
};

// Each piece's units written from base[piece.start - from] on, on a few threads at once for many
// pieces: each writes a part of the text of its own, and the pieces' text does not change
// meanwhile.
void convertPieces(const std::vector<TextDocument::Piece>& pieces, char16_t* base, Pos from);

} // namespace platform::editor
