// Runs vantorel-cli as a whole process, as a user or a script would.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// An empty workingDirectory leaves the child in the test's own directory. The environment defaults
// to the test process's, and callers pass an edited copy to set HOME or WINEPREFIX.
inline CliRun runCli(const QStringList &arguments, const QString &workingDirectory = QString(),
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(VANTOREL_CLI), arguments);
    // Waits up to 120000 ms. Whether the wait succeeded is not checked here; the exit code and
    // output are read either way.
    process.waitForFinished(120000);
    CliRun run;
    // A crashed child reports -1, so a test expecting 0, 1 or 2 fails instead of matching a
    // leftover code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A file that cannot be opened reads as an empty array, so content comparisons fail rather than
// abort the test.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_ in a void helper returns from this helper only; the calling test goes on unless it
// checks for fatal failures.
inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
