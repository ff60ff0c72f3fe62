#pragma once

#include "run/main_window_view.h"
#include "run/progress_value.h"
#include "update/catalogue/script_list.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace akt {

// The run's view without a window, for the commands that update without a person: every log line
// goes to standard output as it is appended, every message to standard error, captioned as the
// window would caption it. The file dialog picks the database given at the start, and the questions a
// run asks without a click (whether to return to the backup after a failed update, whether to go on where
// an earlier run on the database was killed) get the answers given at the start.
//
// The log box is never emptied: log.txt and the run's history hold every line the command printed,
// the choice of the database included.
class ConsoleView final : public QObject, public MainWindowView {
public:
    // The answers given at the start, Yes where true; any other question is answered No.
    struct Answers {
        bool returnToBackup = false;
        bool goOnAfterUnfinishedRun = false;
    };
    ConsoleView(QTextStream& out, QTextStream& errors, QString databaseToPick, Answers answers);

    // UserInterface
    void appendLog(const QString& text) override;
    void plainMessage(const QString& text) override;
    void noticeDialog(const QString& text) override;
    void errorDialog(const QString& text) override;
    void warningBox(const QString& text) override;
    void exceptionBox(const QString& text) override;
    Cursor cursor() const override { return cursor_; }
    void setCursor(Cursor cursor) override { cursor_ = cursor; }
    void pump() override;
    bool terminating() const override { return endRequested_; }

    // MainWindowView
    void clearLog() override {}
    void setLogRed() override {}
    void saveLog(const QString& fileName) const override;
    void setProgressMaximum(double maximum) override { progress_.setMaximum(maximum); }
    void setProgressPosition(double position) override { progress_.setPosition(position); }
    double progressPosition() const override { return progress_.position(); }
    void repaintProgress() override {}
    void setProgressBusy(bool) override {}
    ScriptList& scriptList() override { return scripts_; }
    void setMakeDatabaseChecked(bool checked) override { makeDatabase_ = checked; }
    bool makeDatabaseChecked() const override { return makeDatabase_; }
    void setPathText(const QString&) override {}
    void setPathEnabled(bool) override {}
    void setStartEnabled(bool enabled) override { start_ = enabled; }
    bool startEnabled() const override { return start_; }
    void setCloseEnabled(bool enabled) override { close_ = enabled; }
    bool closeEnabled() const override { return close_; }
    void setTimerEnabled(bool) override {}
    bool timerEnabled() const override { return false; }
    bool executeOpenDialog() override { return true; }
    QString openDialogFileName() const override { return databaseToPick_; }
    bool askYesNo(const QString& text, Question about) override;
    void closeWindow() override {}
    bool unattended() const override { return true; }
    bool logKeptAcrossRuns() const override { return true; }

    // The program is asked to end (a termination signal): the run stops at its next look.
    void requestEnd() { endRequested_ = true; }

private:
    void message(const QString& caption, const QString& text);

    QTextStream& out_;
    QTextStream& errors_;
    const QString databaseToPick_;
    const Answers answers_;
    QStringList lines_;
    ProgressValue progress_;
    ScriptList scripts_;
    Cursor cursor_ = Cursor::Normal;
    bool makeDatabase_ = false;
    bool start_ = false;
    bool close_ = true;
    bool endRequested_ = false;
};

} // namespace akt
