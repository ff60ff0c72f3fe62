#pragma once

// The real executable, started by an administrator or a scheduler without a display, updating databases
// through the server on 127.0.0.1 with the real backup tool: the fixture makes the databases and reads
// them, the backups, log.txt, historia/ and the report back.
#include "tests/common/firebird_test_support.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/recording_ui.h"
#include "update/database/single_integer_query.h"
#include "update/firebird/connection.h"
#include "update/firebird/sql_execution.h"
#include "update/firebird/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace akt::test {

// Another program's output, both channels; its exit code in `exitCode`, -1 when it did not start, crashed or
// did not end within two minutes.
inline QString commandOutput(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(120000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    if (exitCode)
        *exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

// Whether another program ran to exit code 0 within a minute, given `input` on its standard input.
inline bool runs(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline const QString kServer = QStringLiteral("127.0.0.1");

struct Outcome {
    int exitCode = -1;
    QStringList out; // standard output's lines
    QString errors;  // standard error
    qint64 milliseconds = 0;
};

class HeadlessRun : public testing::Test {
protected:
    void SetUp() override {
        AKT_REQUIRE_TEST_SERVER();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(data.isValid());
        program = folder.filePath("aktualizacja");
        ASSERT_TRUE(QFile::copy(AKT_PROGRAM, program));
        ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(AKT_PROGRAM)));
        script("DBSRC/3/10_TRZY.SQL", "UPDATE t_program SET dbver = 33;\n");
        script("DBSRC/5/10_PIEC.SQL", "UPDATE t_program SET dbver = 55;\n");
        script("DBSRC/ADR/20_ADR.SQL", "INSERT INTO t_log VALUES ('ADR');\n");
        script("DBSRC/30_WSPOLNY.SQL", "INSERT INTO t_log VALUES ('WSPOLNY');\nCOMMIT;\n");
    }

    QString path(const QString& name) const { return data.filePath(name); }

    void script(const QString& relativePath, QByteArray text) {
        const QString file = folder.filePath(relativePath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.replace("\n", "\r\n"));
    }

    // A database made by the server with t_program at `version` and an empty t_log.
    void createVersioned(const QString& file, int version, const QStringList& more = {}) {
        Connection database(testClientLibrary());
        database.setTarget(Connection::targetFor(kServer, file));
        database.parameterLines() = {"USER 'SYSDBA'", "PASSWORD '" + kAdminPassword + "'", "PAGE_SIZE 4096",
                                     "DEFAULT CHARACTER SET WIN1250"};
        database.createDatabase();
        const QStringList statements =
            QStringList{"CREATE TABLE t_program (dbver INTEGER)", "CREATE TABLE t_log (s VARCHAR(20))",
                        QStringLiteral("INSERT INTO t_program VALUES (%1)").arg(version)} +
            more;
        for (const QString& statement : statements) {
            executeImmediate(database.defaultTransaction(), statement.toLatin1());
            database.defaultTransaction().commit();
        }
        database.disconnect();
    }

    int queryInt(const QString& file, const QByteArray& query) {
        Connection database(testClientLibrary());
        database.setTarget(Connection::targetFor(kServer, file));
        database.parameterLines() << "user_name=SYSDBA"
                                  << "password=" + kAdminPassword;
        RecordingUi quiet;
        const int value = ExecuteIBQwithINT(quiet, database, query);
        database.disconnect();
        return value;
    }

    void start(QProcess& process, const QStringList& arguments) { startThrough(process, program, arguments); }

    // Starts `executable` (the program, or a tool that runs it: runuser, unshare) as start() starts the program.
    void startThrough(QProcess& process, const QString& executable, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ISC_USER", "ISC_PASSWORD"})
            env.remove(name);
        // A program folder that takes no file sends the run's files to the user's state folder: never this
        // machine's own.
        env.insert("XDG_STATE_HOME", data.filePath("state"));
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.start(executable, arguments);
    }

    Outcome finish(QProcess& process, const QElapsedTimer& clock) {
        EXPECT_TRUE(process.waitForFinished(120000)) << "the program did not end";
        return outcomeOf(process, clock);
    }

    // What the ended program said and its exit code (-1 when it did not end normally).
    static Outcome outcomeOf(QProcess& process, const QElapsedTimer& clock) {
        Outcome outcome;
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        outcome.errors = QString::fromUtf8(process.readAllStandardError());
        outcome.milliseconds = clock.elapsed();
        keepTranscript(QFileInfo(process.program()).fileName(), process.arguments(), outcome);
        return outcome;
    }

    // AKT_RUN_TRANSCRIPT=file adds every run's command, exit code and words to the file, for a person to read.
    static void keepTranscript(const QString& program, const QStringList& arguments, const Outcome& outcome) {
        QString text = QStringLiteral("$ %1 %2\nexit code %3 after %4 ms\n")
                           .arg(program, arguments.join(' '))
                           .arg(outcome.exitCode)
                           .arg(outcome.milliseconds);
        for (const QString& line : outcome.out)
            text += QStringLiteral("  out: ") + line + '\n';
        for (const QString& line : outcome.errors.split('\n', Qt::SkipEmptyParts))
            text += QStringLiteral("  err: ") + line + '\n';
        addToTranscript(text);
    }

    // Adds the text under the test's name to the AKT_RUN_TRANSCRIPT file, when there is one.
    static void addToTranscript(const QString& text) {
        const QString name = qEnvironmentVariable("AKT_RUN_TRANSCRIPT");
        if (name.isEmpty())
            return;
        QFile file(name);
        if (!file.open(QIODevice::Append))
            return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        file.write(QStringLiteral("### %1.%2\n").arg(test->test_suite_name(), test->name()).toUtf8() + text.toUtf8() +
                   '\n');
    }

    // Runs a tool that runs the program, to its end.
    Outcome runThrough(const QString& tool, const QStringList& arguments) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        startThrough(process, tool, arguments);
        return finish(process, clock);
    }

    Outcome run(const QStringList& arguments) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        start(process, arguments);
        return finish(process, clock);
    }

    Outcome update(const QString& database, const QStringList& options = {}) {
        return run(QStringList{"--update"} + options + QStringList{kServer, database, "SYSDBA", kAdminPassword});
    }

    QByteArray fileBytes(const QString& name) const {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // log.txt's lines, decoded.
    QStringList runLog() const {
        QStringDecoder decoder("windows-1250");
        QString text = decoder(fileBytes("log.txt"));
        EXPECT_TRUE(text.isEmpty() || text.endsWith("\r\n"));
        text.chop(2);
        return text.isEmpty() ? QStringList() : text.split("\r\n");
    }

    QStringList backups() const { return QDir(folder.path()).entryList({"Kopia_*"}, QDir::Files, QDir::Name); }
    QStringList history() const { return QDir(folder.filePath("historia")).entryList(QDir::Files, QDir::Name); }

    // Whether a backup restores, with the real tool, to a database at `version` with `rows` in t_log.
    bool restoresTo(const QString& backup, int version, int rows) {
        const QString check = path("sprawdzenie.fdb");
        QFile::remove(check);
        QProcess gbak;
        gbak.start(QStandardPaths::findExecutable("gbak"),
                   {"-c", "-user", "SYSDBA", "-pas", kAdminPassword, folder.filePath(backup), check});
        gbak.waitForFinished(120000);
        const bool restored = gbak.exitCode() == 0 && queryInt(check, "select dbver from t_program") == version &&
                              queryInt(check, "select count(*) from t_log") == rows;
        QFile::remove(check);
        return restored;
    }

    QTemporaryDir folder;
    QTemporaryDir data;
    QString program;
    QStringList environment; // NAME=VALUE entries the program is started with
};

} // namespace akt::test
