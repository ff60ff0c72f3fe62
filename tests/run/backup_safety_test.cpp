// The update's backup and restore against the real server and gbak, with faults a run meets: a tool
// that fails, asks a question, hangs or is cut off, a disk that fills, a database that cannot be
// replaced, a path the tool cannot carry. Whatever happens, the database opens afterwards, passes a
// full validation and holds what it held; the log and the message say what happened.
#include "tests/common/case_name.h"
#include "tests/common/qstring_printer.h"
#include "tests/run/update_run_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <functional>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace akt::test {
namespace {

using Kind = DialogKind;

const QString kUnchanged = QStringLiteral(" - baza danych nie została zmieniona. Kopia bezpieczeństwa: ");

// Runs a command as the test's root user would; true when it exited 0.
bool command(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class BackupSafetyTest : public UpdateRunTest {
protected:
    void TearDown() override {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            command("umount", {"-l", *it});
        UpdateRunTest::TearDown();
    }

    // A tmpfs of `size` (as mount(8) takes it) at `path`; skipped (failed under CI) where mounting is refused.
    void mountTmpfs(const QString& path, const char* size) {
        ASSERT_TRUE(QDir().mkpath(path));
        if (!command("mount", {"-t", "tmpfs", "-o", QStringLiteral("size=%1").arg(size), "tmpfs", path})) {
            if (qgetenv("CI") == "true")
                FAIL() << "mount -t tmpfs is refused here";
            GTEST_SKIP() << "mount -t tmpfs is refused here";
        }
        mounts_ << path;
    }

    void bindMount(const QString& path) {
        ASSERT_TRUE(command("mount", {"--bind", path, path})) << "mount --bind is refused here";
        mounts_ << path;
    }

    // A version 3 database holding one row of its own.
    void createOwnDatabase() { createVersioned(3, {"INSERT INTO t_log VALUES ('STARY')"}); }

    // The database as it was before the run: its version, its one row, a clean validation, and no new
    // file of a restore beside it.
    void expectDatabaseUntouched() {
        EXPECT_EQ(serverInt("select dbver from t_program"), 3);
        EXPECT_EQ(serverInt("select count(*) from t_log where s = 'STARY'"), 1);
        EXPECT_EQ(serverInt("select count(*) from t_log"), 1);
        EXPECT_EQ(validation(databasePath()), QString());
        EXPECT_EQ(restoreLeftovers(), QStringList());
    }

    // The run ended early: exit code 3, Close back, the log saved as the window shows it.
    void expectCutShort() {
        EXPECT_EQ(form->exitCode(), 3);
        EXPECT_TRUE(view.close);
        EXPECT_EQ(view.currentCursor, Cursor::Normal);
        EXPECT_EQ(runLogBytes(), expectedRunLog());
        EXPECT_FALSE(view.log.lines().join('\n').contains("Przetwarzanie")) << "no script ran";
    }

    QStringList backups() const { return QDir(folder()).entryList({"Kopia_*"}, QDir::Files); }

private:
    QStringList mounts_;
};

// A tool that fails after it began to write: the failure is the tool's own words after the program's
// text, in the log and the message; the database is as it was.
struct ToolFaultCase : NamedCase {
    QByteArray script; // the stand-in's body; the real tool is $GBAK
    QString failure;   // the first line of the failure text, up to the backup's path
    QString toolSays;  // a line of the tool's words that the failure text carries
    bool backupKept;   // a complete backup stays beside the program
};

class ToolFault : public BackupSafetyTest, public testing::WithParamInterface<ToolFaultCase> {};

TEST_P(ToolFault, LeavesTheDatabaseAsItWasAndSaysWhy) {
    const ToolFaultCase& c = GetParam();
    standInBackupTool(c.script);
    createOwnDatabase();
    pick();
    ASSERT_TRUE(view.start);
    // The program's own input stays open and silent, as a terminal's or a service's would: a tool that
    // waits for an answer there would wait for ever.
    int silent[2];
    ASSERT_EQ(::pipe(silent), 0);
    const int ownInput = ::dup(STDIN_FILENO);
    ::dup2(silent[0], STDIN_FILENO);
    QElapsedTimer clock;
    clock.start();
    form->btnAktualizujClick();
    ::dup2(ownInput, STDIN_FILENO);
    ::close(ownInput);
    ::close(silent[0]);
    ::close(silent[1]);

    EXPECT_LT(clock.elapsed(), 20000);
    const QString text = view.log.lines().join("\r\n");
    const int at = text.indexOf(c.failure);
    ASSERT_GE(at, 0) << text.toStdString();
    const QString failure = text.mid(at);
    EXPECT_TRUE(failure.contains(c.toolSays)) << failure.toStdString();
    EXPECT_EQ(view.dialogs, std::vector<ShownDialog>({{Kind::Plain, failure}}));
    expectCutShort();
    expectDatabaseUntouched();
    if (c.backupKept) {
        EXPECT_EQ(backups(), QStringList({"Kopia_20090605_143012.fbk"}));
        EXPECT_TRUE(restoresToVersion(backupPath(), 3));
    } else {
        EXPECT_EQ(backups(), QStringList()) << "a backup the tool did not finish is removed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolFault,
    testing::Values(
        ToolFaultCase{"BackupRefused",
                      "case \"$1\" in -B) echo 'gbak: ERROR:cannot open backup file' >&2; exit 1 ;; esac\n"
                      "exec \"$GBAK\" \"$@\"\n",
                      "Kopia bezpieczeństwa nie powiodła się (kod: 1) - baza danych nie została zmieniona.",
                      "gbak: ERROR:cannot open backup file", false},
        // gbak asks for the next volume's name when the backup's disk is full.
        ToolFaultCase{
            "BackupAsksForAnAnswer",
            "case \"$1\" in -B) printf 'Name: ' >&2; if timeout 30 sh -c 'read -r answer'; then sleep 600; fi\n"
            "echo >&2; echo 'gbak: ERROR:no next volume' >&2; exit 1 ;; esac\nexec \"$GBAK\" \"$@\"\n",
            "Kopia bezpieczeństwa nie powiodła się (kod: 1) - baza danych nie została zmieniona.",
            "gbak: ERROR:no next volume", false},
        // The backup side of the stream gives part of a real backup and fails: the restore side, which
        // already read it, is ended too.
        ToolFaultCase{"BackupFailsHalfWay",
                      "case \"$1\" in -B) \"$GBAK\" \"$@\" | head -c 20000; echo 'gbak: ERROR:cut short' >&2; exit 1 "
                      ";; esac\nexec \"$GBAK\" \"$@\"\n",
                      "Kopia bezpieczeństwa nie powiodła się (kod: 1) - baza danych nie została zmieniona.",
                      "gbak: ERROR:cut short", false},
        // The restore stops half way after writing part of its file.
        ToolFaultCase{"RestoreCutInHalf",
                      "\"$GBAK\" \"$@\" || exit\ncase \"$1\" in -r) for target; do :; done\n"
                      "truncate -s \"$(( $(stat -c %s \"$target\") / 2 ))\" \"$target\"\n"
                      "echo 'gbak: ERROR:cut short' >&2; exit 1 ;; esac\n",
                      "Odtwarzanie z kopii bezpieczeństwa nie powiodło się (kod: 1)" + kUnchanged,
                      "gbak: ERROR:cut short", true},
        ToolFaultCase{"RestoreCrashes",
                      "case \"$1\" in -r) \"$GBAK\" \"$@\"; kill -SEGV $$ ;; esac\nexec \"$GBAK\" \"$@\"\n",
                      "Odtwarzanie z kopii bezpieczeństwa nie powiodło się (kod: -1)" + kUnchanged, "", true}),
    CaseName{});

// The disk under the database fills while the restore writes: the restore fails with the system's
// words, and the database, which it never wrote, is whole.
TEST_F(BackupSafetyTest, ADiskThatFillsDuringTheRestoreLosesNothing) {
    const QString disk = data.path() + "/dysk";
    mountTmpfs(disk, "8m");
    if (IsSkipped() || HasFatalFailure())
        return;
    database = disk + "/stara.fdb";
    const QString filler = disk + "/wypelnienie";
    // Whatever else writes to that disk takes what was left after the check of room.
    standInBackupTool("case \"$1\" in -r) dd if=/dev/zero of='" + QFile::encodeName(filler) +
                      "' bs=64k 2>/dev/null ;; esac\nexec \"$GBAK\" \"$@\"\n");
    createOwnDatabase();
    pick();
    form->btnAktualizujClick();
    ASSERT_TRUE(QFile::remove(filler));

    const QStringList& log = view.log.lines();
    const QString failure = "Odtwarzanie z kopii bezpieczeństwa nie powiodło się (kod: 1)" + kUnchanged + backupPath();
    ASSERT_TRUE(log.contains(failure)) << log.join('\n').toStdString();
    EXPECT_TRUE(log.join('\n').contains("No space left on device")) << log.join('\n').toStdString();
    expectCutShort();
    expectDatabaseUntouched();
    EXPECT_TRUE(restoresToVersion(backupPath(), 3));
}

// The restore succeeded, but the database file cannot be replaced (here it is a mount point): the
// database stays as it was and the run says so.
TEST_F(BackupSafetyTest, ARefusedReplacementLeavesTheDatabase) {
    createOwnDatabase();
    bindMount(databasePath());
    if (HasFatalFailure())
        return;
    pick();
    form->btnAktualizujClick();

    const QString text = view.log.lines().join("\r\n");
    const QString expected = QStringLiteral("Nie można zastąpić bazy danych odtworzoną kopią (");
    const int at = text.indexOf(expected);
    ASSERT_GE(at, 0) << text.toStdString();
    EXPECT_TRUE(text.mid(at).endsWith(kUnchanged + backupPath())) << text.mid(at).toStdString();
    EXPECT_EQ(view.dialogs, std::vector<ShownDialog>({{Kind::Plain, text.mid(at)}}));
    expectCutShort();
    expectDatabaseUntouched();
}

// A tool that hangs is stopped: by a request to end the program, or by Close answered Yes. The tool
// ends within seconds, nothing it wrote remains, the database is as it was and the log says how the
// step ended.
struct HangCase : NamedCase {
    const char* option; // the step that hangs: -B or -r
    bool byClose;
    QString question; // asked by Close
    QString logged;   // the log's last line
};

class HangingTool : public BackupSafetyTest, public testing::WithParamInterface<HangCase> {};

TEST_P(HangingTool, IsStoppedAndLeavesNothingBehind) {
    const HangCase& c = GetParam();
    const QString pidFile = folder() + "gbak.pid";
    standInBackupTool(QByteArray("case \"$1\" in ") + c.option + ") echo $$ > '" + QFile::encodeName(pidFile) +
                      "'; exec sleep 600 ;; esac\nexec \"$GBAK\" \"$@\"\n");
    createOwnDatabase();
    pick();
    QElapsedTimer sinceStop;
    // The backup streams into the restore: a hanging restore is stopped once the backup side has ended.
    const bool restoreStep = QByteArray(c.option) == "-r";
    view.onPump = [&] {
        if (sinceStop.isValid() || !QFileInfo::exists(pidFile))
            return;
        if (restoreStep && !view.log.lines().join('\n').contains("Rozpoczynam Odtwarzanie"))
            return;
        sinceStop.start();
        if (c.byClose) {
            ASSERT_TRUE(view.close) << "Close is enabled while the tool works";
            view.yesNoAnswers.push_back(true);
            form->btnzakonczClick();
        } else {
            view.terminatingFlag = true;
        }
    };
    form->btnAktualizujClick();

    ASSERT_TRUE(sinceStop.isValid()) << "the tool never started";
    EXPECT_LT(sinceStop.elapsed(), 5000);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    EXPECT_NE(::kill(static_cast<pid_t>(pid.readAll().trimmed().toInt()), 0), 0) << "the tool still runs";
    EXPECT_EQ(view.questions, c.byClose ? QStringList({c.question}) : QStringList());
    EXPECT_EQ(view.log.lines().last(), QString(c.logged).replace("%BACKUP%", backupPath()));
    EXPECT_TRUE(view.dialogs.empty());
    EXPECT_EQ(runLogBytes(), expectedRunLog());
    EXPECT_EQ(form->exitCode(), 3);
    EXPECT_EQ(view.closed, !c.byClose) << "a program asked to end closes its window";
    if (QByteArray(c.option) == "-B")
        EXPECT_EQ(backups(), QStringList()) << "no partial backup remains";
    else
        EXPECT_TRUE(restoresToVersion(backupPath(), 3));
    expectDatabaseUntouched();
}

const QString kBackupStopped = QStringLiteral(
    "Przerwano wykonywanie kopii bezpieczeństwa - niedokończona kopia została usunięta, baza danych nie została "
    "zmieniona.");

INSTANTIATE_TEST_SUITE_P(
    Steps, HangingTool,
    testing::Values(HangCase{"BackupProgramEnding", "-B", false, {}, kBackupStopped},
                    HangCase{"BackupClose", "-B", true, "Przerwać wykonywanie kopii bezpieczeństwa?", kBackupStopped},
                    HangCase{"RestoreProgramEnding",
                             "-r",
                             false,
                             {},
                             "Przerwano odtwarzanie z kopii bezpieczeństwa" + kUnchanged + "%BACKUP%"},
                    HangCase{"RestoreClose", "-r", true, "Przerwać odtwarzanie z kopii bezpieczeństwa?",
                             "Przerwano odtwarzanie z kopii bezpieczeństwa" + kUnchanged + "%BACKUP%"}),
    CaseName{});

// Checks before the backup: a refusal leaves everything as it was, takes no backup and starts no tool.
class RefusalTest : public BackupSafetyTest {
protected:
    void expectRefused(const QString& expectedStart) {
        form->btnAktualizujClick();
        const QString text = view.log.lines().join("\r\n");
        EXPECT_TRUE(text.startsWith(expectedStart)) << text.toStdString();
        EXPECT_TRUE(text.endsWith("baza danych nie została zmieniona.") || text.contains("zmieniona:\r\n"))
            << text.toStdString();
        EXPECT_EQ(view.dialogs, std::vector<ShownDialog>({{Kind::Plain, text}}));
        EXPECT_TRUE(runner->calls.empty()) << "no backup is taken";
        EXPECT_EQ(backups(), QStringList());
        EXPECT_TRUE(view.start) << "the user can try again";
        expectCutShort();
        // The choice's connection stays open for another try; validation needs the database alone.
        form.reset();
    }
};

// gbak keeps a path in 255 bytes: a longer one would make a backup no restore can read.
TEST_F(RefusalTest, ADatabasePathLongerThanTheToolTakes) {
    QString folderPath = data.path();
    while (folderPath.size() < 200)
        folderPath += "/" + QString(60, 'k');
    database = folderPath + "/" + QString(259 - folderPath.size(), 'b') + ".fdb";
    ASSERT_EQ(QFile::encodeName(database).size(), 264);
    ASSERT_TRUE(QDir().mkpath(folderPath));
    createOwnDatabase();
    pick();
    ASSERT_TRUE(view.start);

    expectRefused("Ścieżka bazy danych jest za długa dla programu gbak (przyjmuje ścieżki do 255 bajtów): " + database +
                  " - baza danych nie została zmieniona.");
    expectDatabaseUntouched();
}

TEST_F(RefusalTest, TooLittleRoomForTheRestoredFile) {
    const QString disk = data.path() + "/dysk";
    mountTmpfs(disk, "1400k");
    if (IsSkipped() || HasFatalFailure())
        return;
    database = disk + "/stara.fdb";
    createOwnDatabase();
    pick();

    expectRefused("Za mało miejsca na dysku " + disk + " na kopię bezpieczeństwa i odtworzenie bazy danych: potrzeba ");
    expectDatabaseUntouched();
}

// The count of other attachments fails (the database was shut down under the open connection): nobody
// knows whether others hold it, so nothing is done.
TEST_F(RefusalTest, AnAttachmentCountThatCannotBeRead) {
    createOwnDatabase();
    pick();
    const QStringList login = {"-user", "SYSDBA", "-password", kAdminPassword, kServer + ":" + database};
    ASSERT_TRUE(command("gfix", QStringList({"-shut", "full", "-force", "0"}) + login));

    expectRefused("Nie udało się sprawdzić, czy baza danych jest używana przez inne połączenia - baza danych nie "
                  "została zmieniona:\r\n");
    ASSERT_TRUE(command("gfix", QStringList({"-online"}) + login));
    expectDatabaseUntouched();
}

// Two programs from one folder start in the same second: the second run begins while the first one's
// backup is under way. Each keeps a backup of its own, and each database ends with its own rows.
TEST_F(BackupSafetyTest, TwoRunsInOneSecondKeepTwoBackups) {
    createVersioned(3, {"INSERT INTO t_log VALUES ('PIERWSZA')"});
    const QString first = database;
    const QString second = data.path() + "/druga.fdb";
    database = second;
    createVersioned(3, {"INSERT INTO t_log VALUES ('DRUGA')"});
    database = first;
    pick();

    RecordingView otherView;
    TFRM_aktualizacja other(otherView, folder(), {kServer, QString(), "SYSDBA", kAdminPassword}, testClientLibrary());
    bool otherStarted = false;
    runner->during = [&] {
        if (std::exchange(otherStarted, true))
            return;
        other.FormCreate();
        other.FormShow();
        other.setClock(std::make_unique<FixedClock>(kRunTime));
        otherView.openDialogAnswers.push_back(second);
        other.cxtxtNowaBazaPropertiesButtonClick();
        other.btnAktualizujClick();
    };
    form->btnAktualizujClick();

    EXPECT_EQ(other.exitCode(), 0) << otherView.log.lines().join("\n").toStdString();
    EXPECT_EQ(form->exitCode(), 0) << view.log.lines().join('\n').toStdString();
    EXPECT_TRUE(otherView.log.lines().contains("Kopia zapisana - " + folder() + "Kopia_20090605_143012_2.fbk"));
    EXPECT_TRUE(view.log.lines().contains("Kopia zapisana - " + backupPath()));
    EXPECT_EQ(backups(), QStringList({"Kopia_20090605_143012.fbk", "Kopia_20090605_143012_2.fbk"}));
    for (const auto& [path, own, foreign] :
         {std::tuple{first, "PIERWSZA", "DRUGA"}, std::tuple{second, "DRUGA", "PIERWSZA"}}) {
        EXPECT_EQ(queryInt(kServer, path, "select dbver from t_program"), 33);
        EXPECT_EQ(queryInt(kServer, path, QByteArray("select count(*) from t_log where s = '") + own + "'"), 1);
        EXPECT_EQ(queryInt(kServer, path, QByteArray("select count(*) from t_log where s = '") + foreign + "'"), 0);
    }
}

} // namespace
} // namespace akt::test
