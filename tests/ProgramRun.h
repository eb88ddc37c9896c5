#pragma once

// A program run to its end as the tests run glimt, glimt-check and the tools beside them: its
// exit status, standard output and standard error.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace program {

struct Outcome {
    int status = -1; // -1: it did not start, did not end in time, or was killed
    QByteArray out, err;
};

// Given as a designated list; every member has an initializer of its own, so that the list may
// leave any of them out without a warning.
struct Setting {
    QString folder{};                // the working folder; empty: the test's own
    QByteArray input{};              // standard input, closed after it
    std::function<void()> inChild{}; // run in the child just before the program
    QString outFile{};               // standard output goes there instead of being read
    QStringList unset{};             // environment variables the program runs without
    QStringList set{};               // NAME=value pairs the program runs with
    int patience = 60000;            // milliseconds to wait for its end
};

inline Outcome run(const QString& program, const QStringList& args, const Setting& s = {}) {
    QProcess p;
    if (!s.folder.isEmpty())
        p.setWorkingDirectory(s.folder);
    if (!s.outFile.isEmpty())
        p.setStandardOutputFile(s.outFile);
    if (s.inChild)
        p.setChildProcessModifier(s.inChild);
    if (!s.unset.isEmpty() || !s.set.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : s.unset)
            env.remove(name);
        for (const QString& pair : s.set)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {-1, {}, "cannot start " + program.toUtf8()};
    p.write(s.input);
    p.closeWriteChannel();
    if (!p.waitForFinished(s.patience))
        return {-1, {}, program.toUtf8() + " did not end in time"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace program
