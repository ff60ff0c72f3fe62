// The update is alone with its database, against the real server and gbak: from before the backup until
// the restored file has replaced the database nobody else reaches it, the backup is of the file the server
// serves, states the backup and the restore would ignore or lose are refused before anything is touched,
// and the replacement keeps what the old file had. Each test checks the database itself afterwards.
#include "tests/common/case_name.h"
#include "tests/common/qstring_printer.h"
#include "tests/run/update_run_fixture.h"
#include "update/firebird/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <unistd.h>

namespace akt::test {
namespace {

using Kind = DialogKind;

const QString kUnchanged = QStringLiteral(" - baza danych nie została zmieniona.");

struct CommandResult {
    int exitCode = -1;
    QString output;
};

CommandResult runCommand(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// Statements through isql-fb as SYSDBA; true when every one succeeded.
bool isql(const QString& database, const QByteArray& statements) {
    return runCommand("isql-fb", {"-bail", "-q", "-user", "SYSDBA", "-password", kAdminPassword, database}, statements)
               .exitCode == 0;
}

bool gfix(const QStringList& arguments, const QString& database) {
    return runCommand("gfix", arguments + QStringList{"-user", "SYSDBA", "-password", kAdminPassword, database})
               .exitCode == 0;
}

QString uniqueName(const QString& stem) {
    return stem + QString::number(QRandomGenerator::global()->bounded(1000000));
}

// The working folder of the Firebird 3 server: the "firebird" process whose root is this machine's (the
// Firebird 4 one runs in a root of its own).
QString firebird3ServerFolder() {
    for (const QString& pid : runCommand("pidof", {"firebird"}).output.split(' ', Qt::SkipEmptyParts)) {
        const QString process = "/proc/" + pid.trimmed();
        if (QFileInfo(process + "/root").symLinkTarget() == "/")
            return QFileInfo(process + "/cwd").symLinkTarget();
    }
    return QString();
}

class DatabaseAloneTest : public UpdateRunTest {
protected:
    // A version 3 database holding one row of its own and enough rows that gbak takes a moment.
    void createOwnDatabase(const QStringList& more = {}) {
        createVersioned(3, QStringList{"INSERT INTO t_log VALUES ('STARY')",
                                       "CREATE TABLE t_wiersze (id INTEGER, s VARCHAR(60))",
                                       "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 30000) DO BEGIN "
                                       "INSERT INTO t_wiersze VALUES (:i, 'wiersz numer ' || :i); i = i + 1; END END"} +
                               more);
    }

    QString served() const { return kServer + ":" + databasePath(); }

    // The database before the run: version 3, its one row and its rows, a clean validation.
    void expectUnchanged() {
        EXPECT_EQ(serverInt("select dbver from t_program"), 3);
        EXPECT_EQ(serverInt("select count(*) from t_log"), 1);
        EXPECT_EQ(serverInt("select count(*) from t_wiersze"), 30000);
        EXPECT_EQ(validation(databasePath()), QString());
        EXPECT_EQ(restoreLeftovers(), QStringList());
    }

    // The update done: the scripts' row and version, the database's own rows, a clean validation.
    void expectUpdated() {
        EXPECT_EQ(serverInt("select dbver from t_program"), 33);
        EXPECT_EQ(serverInt("select count(*) from t_log where s = 'STARY'"), 1);
        EXPECT_EQ(serverInt("select count(*) from t_log where s = 'WSPOLNY'"), 1);
        EXPECT_EQ(serverInt("select count(*) from t_wiersze"), 30000);
        EXPECT_EQ(validation(databasePath()), QString());
        EXPECT_EQ(restoreLeftovers(), QStringList());
    }

    QString logText() const { return view.log.lines().join("\r\n"); }

    // Start refused before the backup: logged and shown, no tool started, no backup, exit code 3.
    void expectRefusedBeforeBackup(const QString& start) {
        form->btnAktualizujClick();
        const QString text = logText();
        EXPECT_TRUE(text.startsWith(start)) << text.toStdString();
        EXPECT_TRUE(hasDialog(Kind::Plain, text)) << text.toStdString();
        EXPECT_TRUE(runner->calls.empty()) << "no tool runs";
        EXPECT_EQ(QDir(folder()).entryList({"Kopia_*"}, QDir::Files), QStringList());
        EXPECT_EQ(form->exitCode(), 3);
        EXPECT_EQ(runLogBytes(), expectedRunLog());
    }
};

// ALTER DATABASE SET LINGER keeps the old file open in the server after the last detach; the restored file
// renamed over the path must still be what the scripts change, and what stays there after the linger.
TEST_F(DatabaseAloneTest, ADatabaseWithALingerIsUpdatedAndStaysUpdated) {
    createOwnDatabase({"ALTER DATABASE SET LINGER TO 5"});
    pick();
    form->btnAktualizujClick();
    EXPECT_EQ(form->exitCode(), 0) << logText().toStdString();
    EXPECT_TRUE(hasDialog(Kind::Plain, "Aktualizacja zakoczona"));
    expectUpdated();
    QThread::sleep(6);
    expectUpdated();
}

// Other programs keep attaching and committing rows through the whole run, from the moment the backup
// tool starts or the moment the restore starts: each row they were told is committed is in the database
// afterwards, whatever the run's outcome, and exit code 0 means the update is there too.
struct WriterCase : NamedCase {
    bool embedded;           // the writer opens the file itself; otherwise through the server
    std::size_t startAtCall; // when the writer begins: 0 with the backup, 1 once the restore side goes on alone
};

class OtherWriters : public DatabaseAloneTest, public testing::WithParamInterface<WriterCase> {
protected:
    void TearDown() override {
        QFile(stopFile()).open(QIODevice::WriteOnly);
        if (writer.state() != QProcess::NotRunning && !writer.waitForFinished(20000))
            writer.kill();
        DatabaseAloneTest::TearDown();
    }
    QString stopFile() const { return data.path() + "/stop"; }
    QString ackedFile() const { return data.path() + "/acked"; }

    // A shell loop of isql-fb sessions, each inserting one row and committing it; the numbers of the rows
    // isql said were committed go to a file.
    void startWriter(const QString& database) {
        const QString script = data.path() + "/writer.sh";
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ni=0\nwhile [ ! -e \"$3\" ]; do\n  i=$((i+1))\n"
                   "  if printf \"INSERT INTO t_log VALUES ('W%s');\\nCOMMIT;\\n\" $i | isql-fb -bail -q -user SYSDBA "
                   "-password " +
                   kAdminPassword.toUtf8() +
                   " \"$1\" >/dev/null 2>&1; then echo $i >> \"$2\"; fi\n"
                   "done\n");
        file.close();
        writer.start("sh", {script, database, ackedFile(), stopFile()});
        ASSERT_TRUE(writer.waitForStarted());
    }

    QStringList acknowledged() const {
        QFile file(ackedFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QProcess writer;
};

TEST_P(OtherWriters, LoseNoRowTheyWereToldIsCommitted) {
    createOwnDatabase();
    pick();
    const QString writersDatabase = GetParam().embedded ? databasePath() : served();
    // The backup streams into the restore: the writer starts with both, or once the restore side goes on alone.
    const auto startOnce = [&] {
        if (writer.state() == QProcess::NotRunning && !QFileInfo::exists(ackedFile() + ".start")) {
            QFile(ackedFile() + ".start").open(QIODevice::WriteOnly);
            startWriter(writersDatabase);
        }
    };
    if (GetParam().startAtCall == 0) {
        runner->during = startOnce;
    } else {
        view.onPump = [&] {
            if (view.log.lines().join('\n').contains("Rozpoczynam Odtwarzanie"))
                startOnce();
        };
    }
    form->btnAktualizujClick();
    // Let the writer go on against the updated database for a moment, then stop it.
    QThread::msleep(500);
    QFile(stopFile()).open(QIODevice::WriteOnly);
    ASSERT_TRUE(writer.waitForFinished(30000));

    const int exitCode = form->exitCode();
    EXPECT_TRUE(exitCode == 0 || exitCode == 3) << logText().toStdString();
    const QStringList acked = acknowledged();
    std::printf("[ %s ] exit code %d, %d rows acknowledged to the writer%s\n", GetParam().name, exitCode,
                int(acked.size()), exitCode == 0 ? "" : qPrintable(": " + view.log.lines().last()));
    for (const QString& number : acked)
        EXPECT_EQ(serverInt("select count(*) from t_log where s = 'W" + number.toLatin1() + "'"), 1)
            << "row W" << number.toStdString() << " was acknowledged and is gone";
    EXPECT_EQ(serverInt("select count(*) from t_wiersze"), 30000);
    EXPECT_EQ(serverInt("select count(*) from t_log where s = 'STARY'"), 1);
    EXPECT_EQ(serverInt("select dbver from t_program"), exitCode == 0 ? 33 : 3);
    EXPECT_EQ(validation(databasePath()), QString());
    EXPECT_EQ(restoreLeftovers(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Writers, OtherWriters,
                         testing::Values(WriterCase{"ServerFromTheBackup", false, 0},
                                         WriterCase{"ServerFromTheRestore", false, 1},
                                         WriterCase{"EmbeddedFromTheBackup", true, 0},
                                         WriterCase{"EmbeddedFromTheRestore", true, 1}),
                         CaseName{});

// The application's own user sees only his own attachments; the count is made as the administrator, so
// SYSDBA's program holding the database is seen.
TEST_F(DatabaseAloneTest, ANonAdministratorIsRefusedWhileTheAdministratorHoldsTheDatabase) {
    createOwnDatabase();
    const QString user = uniqueName("AKT_APP");
    ASSERT_TRUE(isql(served(), "CREATE USER " + user.toLatin1() + " PASSWORD 'haslo';\nCOMMIT;\n"));
    ASSERT_TRUE(isql(served(), "GRANT ALL ON t_program TO " + user.toLatin1() + ";\nGRANT ALL ON t_log TO " +
                                   user.toLatin1() + ";\nCOMMIT;\n"));
    Connection administrator(testClientLibrary());
    administrator.setTarget(served());
    administrator.parameterLines() << "user_name=SYSDBA"
                                   << "password=" + kAdminPassword;
    administrator.connect();

    show({kServer, QString(), user, "haslo"});
    auto recording = std::make_unique<RecordingRunner>(view);
    runner = recording.get();
    form->setProgramRunner(std::move(recording));
    view.openDialogAnswers.push_back(databasePath());
    form->cxtxtNowaBazaPropertiesButtonClick();
    ASSERT_TRUE(view.start) << logText().toStdString();
    expectRefusedBeforeBackup("Baza danych jest używana przez inne połączenia (1).");

    administrator.disconnect();
    form.reset();
    isql(served(), "DROP USER " + user.toLatin1() + ";\nCOMMIT;\n");
    expectUnchanged();
}

// Names the server resolves itself: an alias of databases.conf, "localhost", and the URL form. The backup
// is of the file the server names, and that file is updated.
struct NameCase : NamedCase {
    enum class Form { Alias, Localhost, Url } form;
};

class ServerNames : public DatabaseAloneTest, public testing::WithParamInterface<NameCase> {
protected:
    void TearDown() override {
        if (!aliasLine.isEmpty()) {
            QFile conf(kAliases);
            conf.open(QIODevice::ReadOnly);
            QByteArray text = conf.readAll();
            conf.close();
            text.replace(aliasLine, "");
            conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
            conf.write(text);
        }
        DatabaseAloneTest::TearDown();
    }
    const QString kAliases = QStringLiteral("/etc/firebird/3.0/databases.conf");
    QByteArray aliasLine;
};

TEST_P(ServerNames, AreUpdatedAsTheServerResolvesThem) {
    createOwnDatabase();
    QString serverPart = kServer;
    QString name = databasePath();
    switch (GetParam().form) {
    case NameCase::Form::Alias: {
        const QString alias = uniqueName("akt_alias_");
        aliasLine = "\n" + alias.toUtf8() + " = " + QFile::encodeName(databasePath()) + "\n";
        QFile conf(kAliases);
        ASSERT_TRUE(conf.open(QIODevice::Append)) << "databases.conf cannot be written here";
        conf.write(aliasLine);
        conf.close();
        name = alias;
        break;
    }
    case NameCase::Form::Localhost:
        serverPart = "localhost";
        break;
    case NameCase::Form::Url:
        serverPart.clear();
        name = "inet://127.0.0.1/" + databasePath();
        break;
    }
    show({serverPart, QString(), "SYSDBA", kAdminPassword});
    form->setClock(std::make_unique<FixedClock>(kRunTime));
    auto recording = std::make_unique<RecordingRunner>(view);
    runner = recording.get();
    form->setProgramRunner(std::move(recording));
    view.openDialogAnswers.push_back(name);
    form->cxtxtNowaBazaPropertiesButtonClick();
    ASSERT_TRUE(view.start) << logText().toStdString();
    form->btnAktualizujClick();

    EXPECT_EQ(form->exitCode(), 0) << logText().toStdString();
    ASSERT_FALSE(runner->calls.empty());
    EXPECT_TRUE(runner->calls.front().params.endsWith("\"" + databasePath() + "\" \"stdout\""))
        << runner->calls.front().params.toStdString();
    expectUpdated();
}

INSTANTIATE_TEST_SUITE_P(Names, ServerNames,
                         testing::Values(NameCase{"Alias", NameCase::Form::Alias},
                                         NameCase{"Localhost", NameCase::Form::Localhost},
                                         NameCase{"Url", NameCase::Form::Url}),
                         CaseName{});

// A relative name is the server's to resolve (in its own working folder): the program backs up and
// replaces that file, never a file of the same name in its own working folder.
TEST_F(DatabaseAloneTest, ARelativeNameIsTheFileTheServerOpens) {
    const QString relative = uniqueName("akt_wzgledna_") + ".fdb";
    const QString serverFolder = firebird3ServerFolder();
    if (serverFolder.isEmpty())
        GTEST_SKIP() << "the server's working folder cannot be read here";
    database = serverFolder + "/" + relative;
    createOwnDatabase();
    // A database of the same name in the program's working folder, with other rows.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(data.path()));
    createServerDatabase(data.path() + "/" + relative,
                         {"CREATE TABLE t_program (dbver INTEGER)", "INSERT INTO t_program VALUES (3)"});

    show({kServer, QString(), "SYSDBA", kAdminPassword});
    form->setClock(std::make_unique<FixedClock>(kRunTime));
    auto recording = std::make_unique<RecordingRunner>(view);
    runner = recording.get();
    form->setProgramRunner(std::move(recording));
    view.openDialogAnswers.push_back(relative);
    form->cxtxtNowaBazaPropertiesButtonClick();
    form->btnAktualizujClick();
    QDir::setCurrent(previous);

    EXPECT_EQ(form->exitCode(), 0) << logText().toStdString();
    expectUpdated();
    EXPECT_EQ(queryInt(kServer, data.path() + "/" + relative, "select dbver from t_program"), 3)
        << "the other file of that name is left alone";
    form.reset();
    QFile::remove(databasePath());
}

// States of a database that the backup and the restore would ignore or lose, refused before anything is
// touched; the database is the same afterwards as before.
struct StateCase : NamedCase {
    QByteArray statements;  // run through isql before the run
    const char* gfixOption; // or a gfix command before the run ("" for none)
    const char* refusal;    // how the refusal starts
    QByteArray undo;        // statements that undo the state afterwards
    const char* gfixUndo;
};

class RefusedStates : public DatabaseAloneTest, public testing::WithParamInterface<StateCase> {};

TEST_P(RefusedStates, AreRefusedBeforeTheBackup) {
    createOwnDatabase();
    const StateCase& c = GetParam();
    QString statements = QString::fromUtf8(c.statements).replace("%DIR%", data.path());
    if (!statements.isEmpty()) {
        ASSERT_TRUE(isql(served(), statements.toUtf8()));
    }
    if (*c.gfixOption) {
        ASSERT_TRUE(gfix(QString(c.gfixOption).split(' '), served()));
    }
    pick();
    ASSERT_TRUE(view.start) << logText().toStdString();
    expectRefusedBeforeBackup(c.refusal);
    EXPECT_TRUE(logText().endsWith(kUnchanged)) << logText().toStdString();

    form.reset();
    if (*c.gfixUndo) {
        ASSERT_TRUE(gfix(QString(c.gfixUndo).split(' '), served()));
    }
    if (!c.undo.isEmpty()) {
        ASSERT_TRUE(isql(served(), QString::fromUtf8(c.undo).replace("%DIR%", data.path()).toUtf8()));
    }
    expectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(
    States, RefusedStates,
    testing::Values(
        StateCase{"ReadOnly", "", "-mode read_only", "Baza danych jest tylko do odczytu", "", "-mode read_write"},
        StateCase{"ShutDownMulti", "", "-shut multi -force 0", "Baza danych jest wyłączona (shutdown multi)", "",
                  "-online normal"},
        StateCase{"LockedForPhysicalBackup", "ALTER DATABASE BEGIN BACKUP;\n", "",
                  "Baza danych jest zablokowana do kopii fizycznej", "ALTER DATABASE END BACKUP;\n", ""},
        StateCase{"WithAShadow", "CREATE SHADOW 1 '%DIR%/cien.shd';\nCOMMIT;\n", "", "Baza danych ma plik cienia",
                  "DROP SHADOW 1;\nCOMMIT;\n", ""},
        StateCase{"MadeOfTwoFiles", "ALTER DATABASE ADD FILE '%DIR%/druga.fd2' STARTING AT 5000;\nCOMMIT;\n", "",
                  "Baza danych składa się z 2 plików", "", ""}),
    CaseName{});

// A second name of the file would keep the old database after the replacement.
TEST_F(DatabaseAloneTest, AFileWithASecondNameIsRefused) {
    createOwnDatabase();
    const QString other = data.path() + "/druga_nazwa.fdb";
    ASSERT_EQ(::link(QFile::encodeName(databasePath()).constData(), QFile::encodeName(other).constData()), 0);
    pick();
    expectRefusedBeforeBackup("Plik bazy danych " + databasePath() + " ma 2 nazwy (dowiązania twarde)");
    form.reset();
    QFile::remove(other);
    expectUnchanged();
}

// The restored file takes over who may read the database: ACL entries and extended attributes stay.
TEST_F(DatabaseAloneTest, TheReplacementKeepsAclEntriesAndExtendedAttributes) {
    createOwnDatabase();
    ASSERT_EQ(runCommand("setfacl", {"-m", "u:nobody:r", databasePath()}).exitCode, 0) << "setfacl (package acl)";
    ASSERT_EQ(runCommand("setfattr", {"-n", "user.aplikacja", "-v", "wendaphor", databasePath()}).exitCode, 0)
        << "setfattr (package attr)";
    const QString aclBefore = runCommand("getfacl", {"-c", databasePath()}).output;
    const struct stat before = [&] {
        struct stat status {};
        ::stat(QFile::encodeName(databasePath()).constData(), &status);
        return status;
    }();
    pick();
    form->btnAktualizujClick();
    EXPECT_EQ(form->exitCode(), 0) << logText().toStdString();
    expectUpdated();

    struct stat after {};
    ::stat(QFile::encodeName(databasePath()).constData(), &after);
    EXPECT_NE(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(runCommand("getfacl", {"-c", databasePath()}).output, aclBefore);
    EXPECT_TRUE(runCommand("getfacl", {"-c", databasePath()}).output.contains("user:nobody:r--"));
    EXPECT_EQ(
        runCommand("getfattr", {"--absolute-names", "--only-values", "-n", "user.aplikacja", databasePath()}).output,
        "wendaphor");
}

// gbak restores as SYSDBA, who becomes the owner: a database that had another owner says so in the log,
// naming the previous owner; the success path otherwise adds nothing.
TEST_F(DatabaseAloneTest, ARestoreThatChangesTheOwnerSaysSo) {
    const QString owner = uniqueName("AKT_WLASC");
    const QString helper = kServer + ":" + data.path() + "/pomoc.fdb";
    createServerDatabase(data.path() + "/pomoc.fdb", {});
    ASSERT_TRUE(isql(helper, "CREATE USER " + owner.toLatin1() +
                                 " PASSWORD 'haslo';\nCOMMIT;\nGRANT CREATE DATABASE TO USER " + owner.toLatin1() +
                                 ";\nCOMMIT;\n"));
    const QByteArray create = "CREATE DATABASE '" + served().toUtf8() + "' USER '" + owner.toLatin1() +
                              "' PASSWORD 'haslo' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1250;\n"
                              "CREATE TABLE t_program (dbver INTEGER);\nCREATE TABLE t_log (s VARCHAR(20));\n"
                              "INSERT INTO t_program VALUES (3);\nCOMMIT;\n";
    const CommandResult made = runCommand("isql-fb", {"-q", "-bail"}, create);
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    pick();
    form->btnAktualizujClick();
    EXPECT_EQ(form->exitCode(), 0) << logText().toStdString();
    EXPECT_TRUE(view.log.lines().contains("Odtworzenie z kopii bezpieczeństwa zmieniło właściciela bazy danych: był " +
                                          owner + ", jest SYSDBA."))
        << logText().toStdString();
    EXPECT_EQ(serverInt("select dbver from t_program"), 33);
    form.reset();
    isql(helper, "DROP USER " + owner.toLatin1() + ";\nCOMMIT;\n");
}

} // namespace
} // namespace akt::test
