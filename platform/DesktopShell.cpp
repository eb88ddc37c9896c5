#include "DesktopShell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace platform {

Answer DesktopShell::messageBox(QWidget* owner, const QString& text, const QString& caption,
                                MessageIcon icon, MessageButtons buttons) {
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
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

FileDialogResult DesktopShell::fileDialog(QWidget* owner, const FileDialogRequest& request) {
    QFileDialog dialog(owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const FileType& type : request.types)
        filters << QStringLiteral("%1 (%2)").arg(type.description, type.mask);
    dialog.setNameFilters(filters);
    if (request.typeIndex >= 1 && request.typeIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.typeIndex - 1));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    QFileDialog::Options options;
    if (!request.overwritePrompt)
        options |= QFileDialog::DontConfirmOverwrite;
    dialog.setOptions(options);
    const auto typeIndex = [&] { return int(filters.indexOf(dialog.selectedNameFilter())) + 1; };
    if (request.onSelectionChanged)
        QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                         [&] { request.onSelectionChanged(typeIndex()); });
    if (request.onTypeChanged)
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&] { request.onTypeChanged(typeIndex()); });
    // Queued, so that it runs once the dialog's own loop is up and the dialog has appeared.
    if (request.onShown)
        QMetaObject::invokeMethod(
            &dialog, [&] { request.onShown(typeIndex()); }, Qt::QueuedConnection);
    FileDialogResult result;
    result.accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    result.typeIndex = typeIndex();
    if (result.accepted) {
        result.fileName = dialog.selectedFiles().constFirst();
        result.overwriteConfirmed = save && request.overwritePrompt;
    }
    return result;
}

bool DesktopShell::openUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

} // namespace platform
