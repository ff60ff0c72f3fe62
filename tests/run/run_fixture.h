#pragma once

#include "run/aktualizacja_unit.h"
#include "support/program_runner.h"
#include "tests/common/firebird_test_support.h"
#include "tests/common/fixed_clock.h"
#include "tests/run/recording_view.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace akt::test {

// The real runner of the backup tool, recording each call. `during` runs inside each call, as a
// click would arrive while the run waits for the tool; `replace` may give a call's result instead
// of running the tool (for failures the real tool cannot be made to show).
class RecordingRunner final : public ProgramRunner {
public:
    explicit RecordingRunner(UserInterface& ui) : real_(ui) {}

    struct Call {
        QString file;
        QString params;
    };

    RunResult run(const QString& file, const QString& params) override {
        calls.push_back({file, params});
        if (during)
            during();
        if (replace)
            if (const std::optional<RunResult> result = replace(calls.size() - 1))
                return *result;
        return real_.run(file, params);
    }
    void requestStop() override { real_.requestStop(); }
    QByteArray answerOf(const QString& file, const QStringList& arguments) override {
        return real_.answerOf(file, arguments);
    }
    // Recorded as two calls, the source's and the sink's; `during` runs once, `replace` is asked for the
    // source's call (a result there stands for the source, and the sink never starts).
    PipedRuns runPiped(const PipedCall& call) override {
        // A platform that cannot join programs runs nothing here.
        if (!joins)
            return {};
        calls.push_back({call.sourceFile, call.sourceParams});
        calls.push_back({call.sinkFile, call.sinkParams});
        if (during)
            during();
        if (replace)
            if (const std::optional<RunResult> result = replace(calls.size() - 2)) {
                PipedRuns runs;
                runs.joined = true;
                runs.source = *result;
                return runs;
            }
        return real_.runPiped(call);
    }

    std::vector<Call> calls;
    bool joins = true;
    std::function<void()> during;
    std::function<std::optional<RunResult>(std::size_t call)> replace;

private:
    QProcessRunner real_;
};

// A program folder of its own (holding DBSRC and receiving log.txt and backups), a recording
// window and the window logic on top of them.
class RunFixture : public testing::Test {
protected:
    // Both folders are made below `parent` (a server in a root of its own sees only what is inside it).
    explicit RunFixture(const QString& parent = QDir::tempPath())
        : program(parent + QStringLiteral("/akt-program-XXXXXX")), data(parent + QStringLiteral("/akt-data-XXXXXX")) {}
    void SetUp() override;
    // AKT_RUN_TRANSCRIPT=file adds the test's log lines, dialogs and questions in their order, and the exit code the
    // run would give, to the file, for a person to read.
    void TearDown() override;

    QString folder() const { return program.path() + '/'; }
    // Writes a script below the program folder; the text is stored as Windows-1250 bytes with CR LF.
    void script(const QString& relativePath, const QString& text);
    // Builds the window logic for these command-line arguments and shows it.
    TFRM_aktualizacja& show(const QStringList& arguments);

    // Creates a database through the server (127.0.0.1 unless named) with the administrator account and
    // runs the statements on it, each committed.
    void createServerDatabase(const QString& path, const QStringList& statements,
                              const QString& server = QStringLiteral("127.0.0.1"));
    // The first column of the first row of a query on a database, through the server when server
    // is given; -1 when it fails.
    int queryInt(const QString& server, const QString& path, const QByteArray& query);

    // What Firebird's full validation reports of a database through the server: empty when it is sound.
    QString validation(const QString& path);
    // A backup tool beside the program: a shell script that gets the real gbak's path as $GBAK and the
    // tool's arguments as "$@".
    void standInBackupTool(const QByteArray& script);
    // Whether the backup file restores, with the real tool, to a database whose version is `version`.
    bool restoresToVersion(const QString& backupFile, int version);

    // log.txt as the run left it.
    QByteArray runLogBytes() const;
    // The log box's lines as log.txt should hold them.
    QByteArray expectedRunLog() const;
    bool hasDialog(DialogKind kind, const QString& text) const;
    QStringList checkedEntries() const;

    QTemporaryDir program;
    QTemporaryDir data; // the databases
    RecordingView view;
    std::unique_ptr<TFRM_aktualizacja> form;
};

} // namespace akt::test
