#pragma once

#include "core/TextEncoding.h"
#include "platform/Form.h"
#include "platform/Progress.h"

#include <QString>

#include <memory>

namespace Ui {
class TForm1;
}

namespace platform {
class RichEdit;
class WordMarker;
} // namespace platform

// The main window: the document editor, the highlighting pass and the file commands.
class TForm1 : public platform::Form {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    platform::RichEdit& editor() const;
    // What marks the words of the document that the word engine reports.
    platform::WordMarker& marker() const;

    // Asked when the desktop session is about to end: whether it may end as far as this window
    // is concerned. It asks the same question as closing the window does.
    bool sessionMayEnd();

    // Opens the file at path as "Открыть" does once its dialog has given the path: the question
    // about unsaved changes first, the error box when the file cannot be read, and the
    // document's name changed only when it was.
    void openDocument(const QString& path);

public slots:
    void FormCreate();
    void FormResize();
    void Button1Click();
    void N8Click();
    void N10Click();
    void N11Click();
    void SaveDialog1Show();
    void FormCloseQuery(bool& CanClose);
    void N13Click();
    void N16Click();
    void N18Click();
    void N19Click();
    void N20Click();
    void N22Click();
    void N24Click();
    void N26Click();

private:
    // Asks about unsaved changes, if there are any, before the text is replaced.
    bool mayReplaceDocument();
    void readDocument(const QString& path);
    // The format a save writes: the document's own, unless the user would have UTF-8 instead of
    // losing characters to the code page.
    glimt::DocumentFormat saveFormat();
    // What a save asks between the pieces of its write.
    static platform::Progress savingProgress();

    std::unique_ptr<Ui::TForm1> ui;
    platform::WordMarker* marker_ = nullptr;
};

extern TForm1* Form1;

// The path of the document's file, or "Неизвестный" while it has none.
extern QString DocumentFileName;
// What "Сохранить как ..." appends: ".txt" or ".rtf".
extern QString SaveExtension;
// How the document's file encodes its text: what the document is written back in. Code page 1251
// with CR LF until a file read says otherwise.
extern glimt::DocumentFormat DocumentFileFormat;
