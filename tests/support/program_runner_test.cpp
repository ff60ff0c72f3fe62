#include "support/program_runner.h"

#include "support/program_path.h"

#include "tests/common/case_name.h"
#include "tests/common/recording_ui.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace akt {
namespace {

using Kind = test::RecordingUi::Kind;
using Dialog = test::RecordingUi::Dialog;

// A shell loop for the child: wait until the file named by $0 exists (giving up after about 30 s,
// so a broken wait fails instead of hanging), then run the rest.
QString waitForFileThen(const QString& file, const QString& then) {
    return QStringLiteral("-c \"i=0; while [ ! -e $0 ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done; "
                          "[ -e $0 ] && %1\" \"%2\"")
        .arg(then, file);
}

bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

class ProgramRunnerTest : public testing::Test {
protected:
    QTemporaryDir dir;
    test::RecordingUi ui;
    QProcessRunner runner{ui};
};

TEST_F(ProgramRunnerTest, NonZeroExitStillCountsAsStartedAndIsReported) {
    const RunResult result = runner.run("/bin/sh", R"(-c "exit 3")");

    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.crashed);
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(RunProgramAndWait(runner, "/bin/sh", R"(-c "exit 3")"));
    EXPECT_TRUE(ui.dialogs.empty());
}

TEST_F(ProgramRunnerTest, CrashIsReported) {
    const RunResult result = runner.run("/bin/sh", R"(-c "kill -SEGV $$")");

    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.crashed);
    EXPECT_FALSE(result.succeeded());
}

TEST_F(ProgramRunnerTest, MissingProgramShowsErrorStartingAndGivesFalse) {
    const QString missing = dir.path() + "/no such folder/gbak";

    EXPECT_FALSE(RunProgramAndWait(runner, missing, "-b a.fdb b.fbk"));

    EXPECT_EQ(ui.dialogs, (std::vector<Dialog>{{Kind::Plain, "Error starting" + missing}}));
}

TEST_F(ProgramRunnerTest, QuotedPathsWithBlanksArriveAsSingleArgumentsWithoutQuotes) {
    // The echo program stands in for the backup tool: extension-less, in a folder with a blank.
    const QString tools = dir.path() + "/my tools/";
    ASSERT_TRUE(QDir().mkpath(tools));
    ASSERT_TRUE(QFile::copy(AKT_ARGV_ECHO, tools + "gbak"));
    const QString out = dir.path() + "/argv";
    qputenv("AKT_ARGV_OUT", QFile::encodeName(out));

    const RunResult result = runner.run(
        tools + "gbak", R"(-b -user SYSDBA -pas "tajne hasło" "/data/moje bazy/baza.fdb" "/data/kopie/Kopia_1.fbk")");

    ASSERT_TRUE(result.succeeded());
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QStringList args;
    for (const QByteArray& arg : written.readAll().split('\0'))
        args << QString::fromUtf8(arg);
    args.removeLast(); // after the final NUL
    EXPECT_EQ(args, (QStringList{"-b", "-user", "SYSDBA", "-pas", "tajne hasło", "/data/moje bazy/baza.fdb",
                                 "/data/kopie/Kopia_1.fbk"}));
}

TEST_F(ProgramRunnerTest, EventsAreDeliveredWhileWaiting) {
    // The child ends only once the timer has created its file, so finishing proves the timer fired
    // during the wait.
    const QString go = dir.path() + "/go";
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = touch(go); });

    const RunResult result = runner.run("/bin/sh", waitForFileThen(go, "exit 0"));

    EXPECT_TRUE(fired);
    EXPECT_TRUE(result.succeeded());
}

// A child that would run for ever (or ignore the polite request) is ended within seconds once the wait
// is given up, and nothing of it is left running.
struct StopCase : test::NamedCase {
    const char* script;
    bool byRequest; // Close's stop rather than the application ending
};

class StoppingTheChild : public ProgramRunnerTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StoppingTheChild, EndsItWithinSecondsAndSaysSo) {
    const QString pidFile = dir.path() + "/pid";
    QTimer::singleShot(300, [&] {
        if (GetParam().byRequest)
            runner.requestStop();
        else
            ui.terminatingFlag = true;
    });
    QElapsedTimer clock;
    clock.start();
    const RunResult result = runner.run(
        "/bin/sh", QStringLiteral("-c \"echo $$ > $0; echo working; %1\" \"%2\"").arg(GetParam().script, pidFile));

    EXPECT_LT(clock.elapsed(), 300 + QProcessRunner::kEndGraceMs + 2000);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.finished);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.output, "working\n");
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid.readAll().trimmed().toInt();
    ASSERT_GT(child, 0);
    EXPECT_NE(::kill(child, 0), 0) << "the child still runs";
}

INSTANTIATE_TEST_SUITE_P(Children, StoppingTheChild,
                         testing::Values(StopCase{"ApplicationEnding", "exec sleep 600", false},
                                         StopCase{"CloseAsksToStop", "exec sleep 600", true},
                                         StopCase{"ChildIgnoringTheRequest",
                                                  "trap '' TERM; while :; do sleep 0.1; done", false}),
                         test::CaseName{});

// A question to a program that does not answer (a version query) gives up as a run does, and says nothing.
TEST_F(ProgramRunnerTest, AnAnswerThatDoesNotComeIsGivenUpWhenTheProgramEnds) {
    QTimer::singleShot(300, [&] { ui.terminatingFlag = true; });
    QElapsedTimer clock;
    clock.start();

    EXPECT_EQ(runner.answerOf("/bin/sh", {"-c", "echo partial; exec sleep 600"}), QByteArray());
    EXPECT_LT(clock.elapsed(), 300 + QProcessRunner::kEndGraceMs + 2000);
    ui.terminatingFlag = false;
    EXPECT_EQ(runner.answerOf("/bin/sh", {"-c", "echo LI-V3.0.11"}), "LI-V3.0.11\n");
    EXPECT_TRUE(ui.dialogs.empty());
}

// A child that asks a question gets an end of file at once, even where the program's own input is a
// terminal or a pipe that stays open and silent.
TEST_F(ProgramRunnerTest, ChildReadsNothingAndItsWordsAreKept) {
    int silent[2];
    ASSERT_EQ(::pipe(silent), 0);
    const int ownInput = ::dup(STDIN_FILENO);
    ::dup2(silent[0], STDIN_FILENO);

    const RunResult result =
        runner.run("/bin/sh", R"(-c "echo Name: >&2; if timeout 20 sh -c 'read answer'; then exit 0; fi; )"
                              R"(echo no answer; exit 1")");

    ::dup2(ownInput, STDIN_FILENO);
    ::close(ownInput);
    ::close(silent[0]);
    ::close(silent[1]);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Name:\nno answer\n");
    EXPECT_EQ(lastOutputLines("  a\n\nb \r\n c\n", 2), QStringList({"b", "c"}));
}

TEST(ProgramPath, BareNameIsFoundOnPath) {
    const QString resolved = resolveProgram("sh");

    EXPECT_TRUE(QDir::isAbsolutePath(resolved)) << resolved.toStdString();
    EXPECT_TRUE(resolved.endsWith("/sh"));
}

} // namespace
} // namespace akt
