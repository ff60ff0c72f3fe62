/*
 * Gives the fixture's helpers their working: SetUp checks that both temporary folders exist, and
 * show builds the window logic on the recording view and the program folder. Other helpers write
 * scripts as Windows-1250 bytes with CR LF line ends. They also create and query databases through
 * the server with the administrator account, and check a database with gfix or a backup by
 * restoring it with gbak. Others compare log.txt with the log box. TearDown can append the view's
 * journal to a transcript file. restoresToVersion reuses queryInt on a scratch database in the
 * data folder.
 */
#include "tests/run/run_fixture.h"

#include "update/database/single_integer_query.h"
#include "update/firebird/connection.h"
#include "update/firebird/sql_execution.h"
#include "update/firebird/transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>

namespace akt::test {

namespace {

// Scripts and the expected log.txt are compared as Windows-1250 bytes, so both are encoded here.
QByteArray windows1250(const QString& text) {
    QStringEncoder encoder("windows-1250");
    return encoder.encode(text);
}

} // namespace

void RunFixture::SetUp() {
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(data.isValid());
}

void RunFixture::TearDown() {
    const QString name = qEnvironmentVariable("AKT_RUN_TRANSCRIPT");
    QFile file(name);
    // Writes nothing when the variable is unset, when nothing was journaled, or when the file
    // cannot be opened for appending; otherwise each test adds one block at the file's end.
    if (name.isEmpty() || view.journal.isEmpty() || !file.open(QIODevice::Append))
        return;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QString text = QStringLiteral("### %1.%2\n").arg(test->test_suite_name(), test->name());
    for (const QString& entry : view.journal) {
        // The entry's first word is its kind: "log Połączono z bazą" gives "log". An entry without
        // a space is its own first word.
        const QString word = entry.section(' ', 0, 0);
        // These five kinds are the window's bookkeeping, so the transcript keeps only log lines,
        // dialogs and questions.
        if (word != QStringLiteral("pump") && word != QStringLiteral("repaint") && word != QStringLiteral("cursor") &&
            word != QStringLiteral("maximum") && word != QStringLiteral("checked"))
            text += QStringLiteral("  ") + entry + '\n';
    }
    // A test that closes the window itself (to check the database afterwards) leaves no exit code to read.
    text += form ? QStringLiteral("exit code %1\n\n").arg(form->exitCode()) : QStringLiteral("window closed\n\n");
    // The transcript is written as UTF-8, unlike the scripts.
    file.write(text.toUtf8());
}

void RunFixture::script(const QString& relativePath, const QString& text) {
    const QString path = folder() + relativePath;
    // section('/', 0, -2) drops the file name, so "DBSRC/3/10_TRZY.SQL" makes the folder "DBSRC/3"
    // below the program folder.
    ASSERT_TRUE(QDir().mkpath(path.section('/', 0, -2)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString crlf = text;
    // Line ends are turned into CR LF before encoding, so the file holds CR LF bytes.
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    file.write(windows1250(crlf));
}

TFRM_aktualizacja& RunFixture::show(const QStringList& arguments) {
    // Each call replaces the form, destroying any earlier window logic.
    form = std::make_unique<TFRM_aktualizacja>(view, folder(), arguments, testClientLibrary());
    form->FormCreate();
    form->FormShow();
    return *form;
}

void RunFixture::createServerDatabase(const QString& path, const QStringList& statements, const QString& server) {
    Connection database(testClientLibrary());
    database.setTarget(Connection::targetFor(server, path));
    // The character set WIN1250 matches the encoding the statements are sent in below.
    database.parameterLines() =
        QStringList{QStringLiteral("USER 'SYSDBA'"), QStringLiteral("PASSWORD '") + kAdminPassword + QLatin1Char('\''),
                    QStringLiteral("PAGE_SIZE 4096"), QStringLiteral("DEFAULT CHARACTER SET WIN1250")};
    database.createDatabase();
    for (const QString& statement : statements) {
        executeImmediate(database.defaultTransaction(), windows1250(statement));
        // Each statement is committed on its own before the next one runs.
        database.defaultTransaction().commit();
    }
    database.disconnect();
}

int RunFixture::queryInt(const QString& server, const QString& path, const QByteArray& query) {
    Connection database(testClientLibrary());
    database.setTarget(Connection::targetFor(server, path));
    // Parameters are appended in the user_name= form, unlike the lines that createServerDatabase
    // assigns.
    database.parameterLines() << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + kAdminPassword;
    // A view of its own keeps the query's messages out of the test's view and journal.
    RecordingView quiet;
    const int value = ExecuteIBQwithINT(quiet, database, query);
    database.disconnect();
    return value;
}

QString RunFixture::validation(const QString& path) {
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {"-v", "-full", "-n", "-user", "SYSDBA", "-password", kAdminPassword,
                                        QStringLiteral("127.0.0.1:") + path});
    // Waits at most two minutes. A non-zero exit code is appended, e.g. " (gfix exit code 1)", so
    // a failing run never reads as empty.
    gfix.waitForFinished(120000);
    return QString::fromLocal8Bit(gfix.readAllStandardOutput() + gfix.readAllStandardError()).trimmed() +
           (gfix.exitCode() != 0 ? QStringLiteral(" (gfix exit code %1)").arg(gfix.exitCode()) : QString());
}

void RunFixture::standInBackupTool(const QByteArray& script) {
    const QString realTool = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    ASSERT_FALSE(realTool.isEmpty());
    QFile tool(folder() + QStringLiteral("gbak"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The header puts the real tool's path, quoted, into GBAK, and the caller's script follows it.
    tool.write("#!/bin/sh\nGBAK='" + QFile::encodeName(realTool) + "'\n" + script);
    tool.close();
    // Adds the owner's execute bit so the runner can start the script.
    ASSERT_TRUE(tool.setPermissions(tool.permissions() | QFile::ExeOwner));
}

bool RunFixture::restoresToVersion(const QString& backupFile, int version) {
    const QString check = data.path() + QStringLiteral("/sprawdzenie.fdb");
    // Removed first so the creating restore does not meet a file from an earlier call.
    QFile::remove(check);
    QProcess gbak;
    gbak.start(QStandardPaths::findExecutable(QStringLiteral("gbak")),
               {"-c", "-user", "SYSDBA", "-pas", kAdminPassword, backupFile, check});
    gbak.waitForFinished(120000);
    // The version is queried only after gbak ended normally with code 0.
    const bool restored = gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0 &&
                          queryInt(QStringLiteral("127.0.0.1"), check, "select dbver from t_program") == version;
    // The scratch database is removed whatever the result.
    QFile::remove(check);
    return restored;
}

QByteArray RunFixture::runLogBytes() const {
    QFile file(folder() + QStringLiteral("log.txt"));
    // A missing log.txt gives empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray RunFixture::expectedRunLog() const {
    QString text;
    for (const QString& line : view.log.lines())
        text += line + QStringLiteral("\r\n");
    return windows1250(text);
}

bool RunFixture::hasDialog(DialogKind kind, const QString& text) const {
    // Kind and text must both match exactly; the first match ends the search.
    for (const ShownDialog& shown : view.dialogs)
        if (shown.kind == kind && shown.text == text)
            return true;
    return false;
}

QStringList RunFixture::checkedEntries() const {
    QStringList texts;
    // Texts of checked entries, in list order.
    for (int i = 0; i < view.scripts.count(); ++i)
        if (view.scripts.entry(i).checked())
            texts << view.scripts.entry(i).displayText();
    return texts;
}

} // namespace akt::test
