#include "DesktopShell.h"

#include "NameOnlyIcons.h"
#include "WindowPlacement.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>

namespace platform {

Answer DesktopShell::messageBox(QWidget* owner, const QString& text, const QString& caption,
                                MessageIcon icon, MessageButtons buttons) {
    // A box the application owns is still placed over the window the user works in.
    QMessageBox box(owner ? owner : windowToPlaceOver());
    box.setWindowTitle(caption);
    // The program's texts break lines with a lone CR, which Qt's labels would not break at.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // Owned by the application: every window of the program waits for the answer.
    box.setWindowModality(Qt::ApplicationModal);
    const int result = box.exec();
    if (buttons == MessageButtons::Ok)
        return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

namespace {

// Glimt keeps no settings, but Qt's file dialog keeps its history, last folder and view in the
// user's configuration folder (QtProject.conf) unless told otherwise, and nothing tells it
// otherwise but where Qt's settings live. They are sent to a path below a file, where no folder
// can be made, for root too: nothing is written, and nothing read back.
void keepNoSettings() {
    static const bool sent = [] {
        const QString nowhere = QStringLiteral("/dev/null/glimt-keeps-no-settings");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    (void)sent;
}

// The 1-based place of the type the dialog shows. With the masks hidden from the type box, Qt
// names the chosen type by its description alone, so either form is looked for.
int typeIndexOf(const QStringList& filters, const QList<FileType>& types, const QString& chosen) {
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (chosen == filters.at(i) || chosen == types.at(i).description)
            return int(i) + 1;
    return 1;
}

} // namespace

FileDialogResult DesktopShell::fileDialog(QWidget* owner, const FileDialogRequest& request) {
    keepNoSettings();
    // Declared first, so that it outlives the dialog that uses it.
    NameOnlyIcons icons;
    QFileDialog dialog(owner);
    dialog.setIconProvider(&icons);
    // Qt's own dialog behaves alike on every desktop; the desktop's own would not call back when
    // its selection or its type changes.
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    // Each type is described by its mask, which the box would otherwise show twice.
    options |= QFileDialog::HideNameFilterDetails;
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    if (!save || !request.overwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    dialog.setOptions(options);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog whose file must exist takes only existing files, which also needs their
    // folder to exist; the save dialog takes any name, and adds no extension of its own.
    dialog.setFileMode(!save && request.fileMustExist ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());
    dialog.setSizeGripEnabled(true);
    // Every window of the program waits while the dialog is up.
    dialog.setWindowModality(Qt::ApplicationModal);

    QStringList filters;
    for (const FileType& type : request.types)
        filters << QStringLiteral("%1 (%2)").arg(type.description, type.mask);
    dialog.setNameFilters(filters);
    if (request.typeIndex >= 1 && request.typeIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.typeIndex - 1));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    const auto typeIndex = [&] {
        return typeIndexOf(filters, request.types, dialog.selectedNameFilter());
    };
    if (request.onSelectionChanged)
        QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                         [&] { request.onSelectionChanged(typeIndex()); });
    if (request.onTypeChanged)
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&] { request.onTypeChanged(typeIndex()); });
    // Queued before exec(): it runs from the dialog's own loop, once the dialog is on the screen.
    if (request.onShown)
        QMetaObject::invokeMethod(
            &dialog, [&] { request.onShown(typeIndex()); }, Qt::QueuedConnection);

    FileDialogResult result;
    result.accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    result.typeIndex = typeIndex();
    if (result.accepted) {
        result.fileName = dialog.selectedFiles().constFirst();
        // Qt's dialog asks whenever the chosen file exists and the prompt is on.
        result.overwriteConfirmed = save && request.overwritePrompt;
    }
    return result;
}

bool DesktopShell::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

} // namespace platform
