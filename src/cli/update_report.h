#pragma once

#include "run/run_observer.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace akt {

class ScriptList;

// The facts of one headless update, as --report writes them.
struct UpdateReport {
    struct Script {
        QString name; // the list's display text
        QString file;
        QString status = QStringLiteral("skipped"); // "done", "failed", "unreadable" or "skipped"
        int statements = 0;                         // statements that ran without error
        std::optional<int> line;                    // where a failed or unreadable script stopped
        QString error;
    };

    QString database;
    QString server;
    std::optional<int> versionBefore; // none when the database could not be read
    QString backup;                   // empty: no backup kept
    bool returnedToBackup = false;
    int exitCode = 0;
    double seconds = 0;
    std::vector<Script> scripts;

    // One entry per listed script, in run order, each still "skipped".
    void listScripts(const ScriptList& list);
    QJsonObject toJson() const;
};

// Fills a report from a run's events.
class ReportObserver final : public RunObserver {
public:
    explicit ReportObserver(UpdateReport& report) : report_(report) {}

    void backupTaken(const QString& file) override { report_.backup = file; }
    void scriptLoading(int index) override;
    void scriptStarted() override;
    void scriptSkipped() override;
    void statementDone() override;
    void scriptFailed(int line, const QString& error) override { stopped("failed", line, error); }
    void scriptUnreadable(int line, const QString& error) override { stopped("unreadable", line, error); }
    void scriptEnded() override;
    void runFailed(const QString& error) override;
    void returnedToBackup() override { report_.returnedToBackup = true; }

private:
    UpdateReport::Script* current();
    void stopped(const char* status, int line, const QString& error);

    UpdateReport& report_;
    int index_ = -1;
    bool running_ = false; // loaded and started, as opposed to being loaded
};

// Writes JSON to a file, replacing it; false with the system's reason when it cannot be written.
bool writeJsonFile(const QString& fileName, const QJsonDocument& document, QString& reason);

} // namespace akt
