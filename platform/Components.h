#pragma once

#include "Shell.h"

#include <QWidget>

namespace platform {

// A part of a window's design that has no look of its own. It is a hidden widget only so that
// a design file can hold it by name with its settings.
class Component : public QWidget {
    Q_OBJECT

public:
    explicit Component(QWidget* parent = nullptr);
};

// Asks for the desktop's themed style. Qt draws with it already; the component stands in the
// design so that the window keeps every part it was designed with.
class XPManifest : public Component {
    Q_OBJECT

public:
    using Component::Component;
};

// A file dialog with what it keeps between uses: the proposed file name and the chosen type.
class OpenDialog : public Component {
    Q_OBJECT
    // Pairs of description and mask, separated by "|".
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
    // 1-based.
    Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex)
    Q_PROPERTY(bool pathMustExist READ pathMustExist WRITE setPathMustExist)
    Q_PROPERTY(bool fileMustExist READ fileMustExist WRITE setFileMustExist)

public:
    explicit OpenDialog(QWidget* parent = nullptr);

    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    bool pathMustExist() const { return pathMustExist_; }
    void setPathMustExist(bool on) { pathMustExist_ = on; }
    bool fileMustExist() const { return fileMustExist_; }
    void setFileMustExist(bool on) { fileMustExist_ = on; }

    QList<FileType> types() const;

    // Shows the dialog; on confirmation the chosen path and type are kept, on cancel nothing
    // changes. Returns whether the user confirmed.
    bool execute();
    // Whether the dialog itself asked about replacing the file chosen last.
    bool overwriteAsked() const { return overwriteAsked_; }

signals:
    void shown();
    void selectionChanged();
    void typeChanged();

protected:
    virtual FileDialogRequest request() const;

private:
    QString filter_;
    QString fileName_;
    int filterIndex_ = 1;
    bool pathMustExist_ = false;
    bool fileMustExist_ = false;
    bool overwriteAsked_ = false;
};

class SaveDialog : public OpenDialog {
    Q_OBJECT
    Q_PROPERTY(bool overwritePrompt READ overwritePrompt WRITE setOverwritePrompt)

public:
    using OpenDialog::OpenDialog;

    bool overwritePrompt() const { return overwritePrompt_; }
    void setOverwritePrompt(bool on) { overwritePrompt_ = on; }

protected:
    FileDialogRequest request() const override;

private:
    bool overwritePrompt_ = false;
};

} // namespace platform
