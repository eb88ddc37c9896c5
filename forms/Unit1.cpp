#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "platform/Application.h"
#include "platform/Components.h"
#include "platform/DocumentFile.h"
#include "platform/DocumentOpen.h"
#include "platform/DocumentStream.h"
#include "platform/DocumentText.h"
#include "platform/ErrorGuard.h"
#include "platform/LightPage.h"
#include "platform/LongWork.h"
#include "platform/RichEdit.h"
#include "platform/Shell.h"
#include "platform/TextAdapters.h"
#include "platform/WordMarker.h"
#include "ui_Unit1.h"

#include <QApplication>
#include <QFileInfo>

#include <optional>

namespace {

// The name of a document that has no file yet.
QString untitled() {
    return QStringLiteral("Неизвестный");
}

bool userSaysYes(const QString& text, const QString& caption) {
    return platform::shell().messageBox(nullptr, text, caption, platform::MessageIcon::Question,
                                        platform::MessageButtons::YesNo) == platform::Answer::Yes;
}

} // namespace

TForm1* Form1 = nullptr;
QString DocumentFileName;
QString SaveExtension;
glimt::DocumentFormat DocumentFileFormat;

TForm1::TForm1(QWidget* parent) : Form(parent), ui(std::make_unique<Ui::TForm1>()) {
    setMinimumTrackSize(500, 350);
    loadDesign(this, *ui);
    // The look-alikes' red and blue need a light page, whatever the desktop's palette.
    platform::keepLightPage(*ui->RichEdit1);
    // The words the word engine reports are underlined as the text changes; a fix must fit the
    // encoding the document is written back in.
    marker_ =
        new platform::WordMarker(*ui->RichEdit1, [] { return DocumentFileFormat.text.encoding; });
    // Files dropped from the desktop open as "Открыть" opens them. Queued, so that the drop is
    // over and its source free again before any question or error box comes up.
    connect(
        ui->RichEdit1, &platform::RichEdit::filesDropped, this,
        [this](const QStringList& paths) { openDocument(paths.constFirst()); },
        Qt::QueuedConnection);
    // A copy of a large selection shows its progress and may be cancelled, by key or by menu.
    ui->RichEdit1->setFeedback([](const QString& operation) {
        return platform::LongWork::startingAtFirstStep(operation,
                                                       platform::LongWork::Stop::OnCancel);
    });
}

TForm1::~TForm1() = default;

platform::RichEdit& TForm1::editor() const {
    return *ui->RichEdit1;
}

platform::WordMarker& TForm1::marker() const {
    return *marker_;
}

void TForm1::FormCreate() {
    platform::guarded([&] {
        DocumentFileName = untitled();
        DocumentFileFormat = {};
        setOuterHeight(340);
        setOuterWidth(510);
        setOuterTop(200);
        setOuterLeft(400);
        ui->RichEdit1->resize(outerWidth() - 14, ui->RichEdit1->height());
    });
}

void TForm1::FormResize() {
    platform::guarded([&] {
        const int width = outerWidth();
        const int height = outerHeight();
        ui->RichEdit1->resize(width - 22, height - 125);
        ui->Button1->move(ui->Button1->x(), height - 114);
        ui->Button1->resize(300, ui->Button1->height());
        ui->GroupBox2->move(ui->GroupBox2->x(), height - 120);
        ui->Button1->move(width - 325, ui->Button1->y());
        ui->GroupBox2->resize(width - 336, ui->GroupBox2->height());
    });
}

void TForm1::Button1Click() {
    platform::guarded([&] {
        platform::LongWork work(QStringLiteral("Выделение символов ..."),
                                platform::LongWork::Stop::OnCancel);
        ui->RichEdit1->highlightPass(ui->RadioButton1->isChecked(), ui->RadioButton2->isChecked(),
                                     [&](double done) { return work.step(done); });
    });
}

bool TForm1::sessionMayEnd() {
    return closeQueryAllows();
}

void TForm1::N8Click() {
    platform::guarded([&] {
        if (!mayReplaceDocument())
            return;
        if (!ui->OpenDialog1->execute())
            return;
        readDocument(ui->OpenDialog1->fileName());
    });
}

void TForm1::openDocument(const QString& path) {
    platform::guarded([&] {
        if (mayReplaceDocument())
            readDocument(path);
    });
}

bool TForm1::mayReplaceDocument() {
    return !ui->RichEdit1->isModified() ||
           userSaysYes(QStringLiteral("Текст документа не сохранен.\rОткрыть другой файл ?"),
                       QStringLiteral("Подтвердите открытие"));
}

void TForm1::readDocument(const QString& path) {
    platform::RichEdit& edit = *ui->RichEdit1;
    // The name follows only a file that was read: a later save must not write this text
    // over a file that failed to open.
    platform::LongWork work(QStringLiteral("Открытие файла ..."),
                            platform::LongWork::Stop::OnCancel);
    // Cancelled, the document stays as it was, its name and flag too.
    const auto format =
        platform::openDocumentFile(edit, path, [&](double done) { return work.step(done); });
    if (!format)
        return;
    DocumentFileFormat = *format;
    edit.setModified(false);
    DocumentFileName = path;
}

void TForm1::N10Click() {
    platform::guarded([&] {
        platform::SaveDialog& dialog = *ui->SaveDialog1;
        if (DocumentFileName == untitled())
            dialog.setFileName(DocumentFileName);
        QString path;
        if (dialog.execute())
            path = dialog.fileName();
        else if (DocumentFileName != untitled())
            path = DocumentFileName;
        else
            return; // no file to write to: the text stays unsaved
        // Another program, or another Glimt, may have written the file since it was read here,
        // or put another file, or a link to one, under its name: the question names the file
        // the save would now write.
        std::optional<platform::DiskLook> look;
        if (path == DocumentFileName) {
            look = platform::lookAtDocumentFile(path);
            if (look->changed &&
                !userSaysYes(
                    QStringLiteral("Файл \"%1\" изменён другой программой.\rЗаменить его ?")
                        .arg(look->leadsTo),
                    QStringLiteral("Подтвердите замену")))
                return;
        }
        platform::RichEdit& edit = *ui->RichEdit1;
        const glimt::DocumentFormat format = saveFormat();
        // A large text shows its progress as it goes to the disk, encoded a window at a time as
        // it goes; stopped, the file and the document's name and flag stay as they were.
        platform::DocumentStream text(edit, format);
        if (!platform::writeDocumentFile(path, text, look ? &*look : nullptr, savingProgress()))
            return;
        DocumentFileFormat = format;
        DocumentFileName = path;
        edit.setModified(false);
    });
}

void TForm1::N11Click() {
    platform::guarded([&] {
        platform::SaveDialog& dialog = *ui->SaveDialog1;
        dialog.setFileName(DocumentFileName);
        if (!dialog.execute())
            return;
        const QString chosen = dialog.fileName();
        QString path = chosen;
        if (!path.endsWith(SaveExtension, Qt::CaseInsensitive))
            path += SaveExtension;
        // The dialog asked only about the name as it was chosen.
        const bool asked = path == chosen && dialog.overwriteAsked();
        if (!asked && QFileInfo::exists(path) &&
            !userSaysYes(QStringLiteral("Файл \"%1\" уже существует.\rЗаменить его ?").arg(path),
                         QStringLiteral("Подтвердите замену")))
            return;
        platform::RichEdit& edit = *ui->RichEdit1;
        const glimt::DocumentFormat format = saveFormat();
        platform::DocumentStream text(edit, format);
        if (!platform::writeDocumentFile(path, text, nullptr, savingProgress()))
            return;
        DocumentFileFormat = format;
        // The next save, confirmed or not, goes to the file that was written.
        DocumentFileName = path;
        dialog.setFileName(path);
        edit.setModified(false);
    });
}

platform::Progress TForm1::savingProgress() {
    return platform::LongWork::startingAtFirstStep(QStringLiteral("Сохранение файла ..."),
                                                   platform::LongWork::Stop::OnCancel);
}

glimt::DocumentFormat TForm1::saveFormat() {
    // A code page file would hold "?" for them: the user says whether it is to be UTF-8 instead.
    if (DocumentFileFormat.text.encoding == glimt::Encoding::Cp1251 &&
        !ui->RichEdit1->holdsOnlyCodePage() &&
        userSaysYes(QStringLiteral("В кодировке файла нет некоторых символов документа. "
                                   "Сохранить файл в UTF-8?"),
                    QStringLiteral("Подтвердите сохранение")))
        return platform::utf8InsteadOf(DocumentFileFormat);
    return DocumentFileFormat;
}

void TForm1::SaveDialog1Show() {
    platform::guarded([&] {
        SaveExtension =
            ui->SaveDialog1->filterIndex() == 1 ? QStringLiteral(".txt") : QStringLiteral(".rtf");
    });
}

void TForm1::FormCloseQuery(bool& CanClose) {
    const bool finished = platform::guarded([&] {
        if (ui->RichEdit1->isModified())
            CanClose = userSaysYes(
                QStringLiteral(
                    "Текст документа не сохранен.\rДействительно хотите завершить работу ?"),
                QStringLiteral("Подтвердите завершение работы"));
    });
    // A question that could not be asked is no answer: the window stays.
    if (!finished)
        CanClose = false;
}

void TForm1::N13Click() {
    platform::guarded([&] { close(); });
}

void TForm1::N16Click() {
    platform::guarded([&] { Form3->showModal(this); });
}

void TForm1::N18Click() {
    platform::guarded([&] {
        // Only from the editor: with the focus on a button there is nothing to copy.
        if (auto* edit = qobject_cast<platform::RichEdit*>(focusWidget()))
            edit->copyToClipboard();
    });
}

void TForm1::N19Click() {
    platform::guarded([&] { ui->RichEdit1->cutToClipboard(); });
}

void TForm1::N20Click() {
    platform::guarded([&] { ui->RichEdit1->pasteFromClipboard(); });
}

void TForm1::N22Click() {
    platform::guarded([&] { ui->RichEdit1->selectAllText(); });
}

void TForm1::N24Click() {
    platform::guarded([&] { platform::shell().openUrl(platform::homePage()); });
}

void TForm1::N26Click() {
    platform::guarded([&] { Form2->showModal(this); });
}
