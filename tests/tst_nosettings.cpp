// The file dialogs leave no settings behind and read no file to list a folder. The program runs
// with its home and configuration folder in an empty temporary folder, set before Qt first
// looks at them.
#include "platform/DesktopShell.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

QTemporaryDir* home = nullptr;

QStringList everythingIn(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

QFileDialog* openDialog() {
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

} // namespace

class TestNoSettings : public QObject {
    Q_OBJECT

    platform::DesktopShell shell;

private slots:
    void dialogsLeaveNoSettings_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Открыть confirmed") << false << true;
        QTest::newRow("Открыть cancelled") << false << false;
        QTest::newRow("Сохранить как confirmed") << true << true;
        QTest::newRow("Сохранить как cancelled") << true << false;
    }

    void dialogsLeaveNoSettings() {
        QFETCH(bool, save);
        QFETCH(bool, confirm);
        QTemporaryDir documents;
        const QString document = documents.filePath(QStringLiteral("a.txt"));
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        platform::FileDialogRequest request;
        request.kind = save ? platform::FileDialogRequest::Kind::Save
                            : platform::FileDialogRequest::Kind::Open;
        request.types = {{QStringLiteral("*.txt"), QStringLiteral("*.txt")}};
        request.fileName = document;
        request.onShown = [&](int) {
            QFileDialog* dialog = openDialog();
            QVERIFY(dialog);
            QMetaObject::invokeMethod(dialog, confirm ? &QDialog::accept : &QDialog::reject,
                                      Qt::QueuedConnection);
        };
        const platform::FileDialogResult result = shell.fileDialog(nullptr, request);
        QCOMPARE(result.accepted, confirm);
        QCOMPARE(everythingIn(home->path()), QStringList());
    }

    // Files named so that only their bytes could tell their type: the list shows them, with a
    // type, and none of them is opened.
    void listingOpensNoFile() {
        QTemporaryDir folder;
        const QStringList names{QStringLiteral("README"), QStringLiteral("notes"),
                                QStringLiteral("picture")};
        const QList<QByteArray> bytes{"plain text\n", "#!/bin/sh\n", "\x89PNG\r\n\x1a\n"};
        for (qsizetype i = 0; i < names.size(); ++i) {
            QFile file(folder.filePath(names[i]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes[i]);
        }
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(),
                                  IN_OPEN | IN_ACCESS) >= 0);
        platform::FileDialogRequest request;
        request.kind = platform::FileDialogRequest::Kind::Open;
        request.types = {{QStringLiteral("*"), QStringLiteral("*")}};
        request.fileName = folder.filePath(QStringLiteral("README"));
        QStringList listed;
        request.onShown = [&](int) {
            QFileDialog* dialog = openDialog();
            QVERIFY(dialog);
            auto* model = dialog->findChild<QFileSystemModel*>();
            QVERIFY(model);
            // The list is complete once every file has its type, which the model gathers in
            // the background.
            const auto typed = [&] {
                listed.clear();
                const QModelIndex root = model->index(folder.path());
                for (int row = 0; row < model->rowCount(root); ++row) {
                    const QModelIndex name = model->index(row, 0, root);
                    if (model->type(name).isEmpty())
                        return false;
                    listed << model->fileName(name);
                }
                return listed.size() == names.size();
            };
            const bool complete = QTest::qWaitFor(typed, 10000);
            Q_UNUSED(complete) // a short list shows below
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        };
        shell.fileDialog(nullptr, request);
        listed.sort();
        QCOMPARE(listed, names);
        // Whatever opened a file of the folder left an event behind; the folder itself is opened
        // to be listed, which names no file.
        QStringList opened;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0)
                    opened << QFile::decodeName(event->name);
                p += sizeof(inotify_event) + event->len;
            }
        ::close(watch);
        opened.removeDuplicates();
        QCOMPARE(opened, QStringList());
    }
};

int main(int argc, char* argv[]) {
    QTemporaryDir emptyHome;
    QTemporaryDir cache;
    if (!emptyHome.isValid() || !cache.isValid())
        return 1;
    home = &emptyHome;
    qputenv("HOME", QFile::encodeName(emptyHome.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(emptyHome.path()));
    // Font caches are no settings; they go elsewhere so that the home shows only what the
    // dialogs write.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QApplication app(argc, argv);
    TestNoSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nosettings.moc"
