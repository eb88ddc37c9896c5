/*
 * Invisible widgets that hold the settings of a file dialog and run it through the shell.
 * execute() turns the settings into a request by the virtual request(), which the save dialog
 * extends, and takes a confirmed answer back into the same fields, so the next use starts from the
 * last choice.
 */
#include "Components.h"

namespace platform {

Component::Component(QWidget* parent) : QWidget(parent) {
    setVisible(false);
    setFixedSize(0, 0);
}

OpenDialog::OpenDialog(QWidget* parent) : Component(parent) {}

QList<FileType> OpenDialog::types() const {
    const QStringList parts = filter_.split(QLatin1Char('|'));
    QList<FileType> result;
    // A last part without a partner is dropped: "A|*.a|B" gives one type.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        result.append(FileType{parts.at(i), parts.at(i + 1)});
    return result;
}

FileDialogRequest OpenDialog::request() const {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.types = types();
    r.typeIndex = filterIndex_;
    r.fileName = fileName_;
    r.pathMustExist = pathMustExist_;
    r.fileMustExist = fileMustExist_;
    return r;
}

bool OpenDialog::execute() {
    FileDialogRequest r = request();
    // The handlers of these events read the dialog's type as it stands at that moment.
    const auto report = [this](void (OpenDialog::*signal)()) {
        // signal is captured by value, since report's own parameter is gone when the dialog calls.
        return [this, signal](int typeIndex) {
            // Put back after the signal, so that a cancelled dialog leaves the type as it was.
            const int kept = filterIndex_;
            filterIndex_ = typeIndex;
            emit(this->*signal)();
            filterIndex_ = kept;
        };
    };
    r.onShown = report(&OpenDialog::shown);
    r.onSelectionChanged = report(&OpenDialog::selectionChanged);
    r.onTypeChanged = report(&OpenDialog::typeChanged);
    const FileDialogResult result = shell().fileDialog(window(), r);
    if (!result.accepted)
        return false;
    fileName_ = result.fileName;
    filterIndex_ = result.typeIndex;
    overwriteAsked_ = result.overwriteConfirmed;
    return true;
}

FileDialogRequest SaveDialog::request() const {
    FileDialogRequest r = OpenDialog::request();
    r.kind = FileDialogRequest::Kind::Save;
    r.overwritePrompt = overwritePrompt_;
    return r;
}

} // namespace platform
