/*
 * Builds the JSON report of a headless update. listScripts seeds one entry per listed script.
 * ReportObserver then follows the run's events through index_, the entry loaded last, moving its
 * status from running to done, failed, unreadable or skipped and counting statements. toJson turns
 * the filled report into an object, and writeJsonFile writes it out. Script events that come with
 * no entry in range change nothing.
 */
#include "cli/update_report.h"

#include "update/catalogue/script_list.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace akt {
namespace {

// The status set on loading. scriptEnded turns only this status into done, so a script that
// already failed or was unreadable keeps its status; runFailed also acts only on it.
const QString kRunning = QStringLiteral("running");

// An empty text becomes JSON null; backup uses this when no backup was kept.
QJsonValue orNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject scriptJson(const UpdateReport::Script& script) {
    QJsonObject object{
        {"name", script.name}, {"file", script.file}, {"status", script.status}, {"statements", script.statements}};
    // line and error appear only when set, so a script that ran to its end has neither key.
    if (script.line)
        object.insert("line", *script.line);
    if (!script.error.isEmpty())
        object.insert("error", script.error);
    return object;
}

} // namespace

void UpdateReport::listScripts(const ScriptList& list) {
    scripts.clear();
    for (int i = 0; i < list.count(); ++i) {
        const ScriptEntry& entry = list.entry(i);
        Script script;
        script.name = entry.displayText();
        if (entry.object())
            script.file = entry.object()->str;
        scripts.push_back(script);
    }
}

QJsonObject UpdateReport::toJson() const {
    QJsonArray scriptArray;
    for (const Script& script : scripts)
        scriptArray.append(scriptJson(script));
    return QJsonObject{{"database", database},
                       {"server", server},
                       {"versionBefore", versionBefore ? QJsonValue(*versionBefore) : QJsonValue()},
                       {"backup", orNull(backup)},
                       {"returnedToBackup", returnedToBackup},
                       {"exitCode", exitCode},
                       {"seconds", seconds},
                       {"scripts", scriptArray}};
}

// Null when no script is current (index_ is -1 after an end or skip) or the index lies outside the
// list, for example index 5 with 3 entries; each event then leaves the report unchanged.
UpdateReport::Script* ReportObserver::current() {
    if (index_ < 0 || index_ >= static_cast<int>(report_.scripts.size()))
        return nullptr;
    return &report_.scripts[static_cast<std::size_t>(index_)];
}

void ReportObserver::scriptLoading(int index) {
    index_ = index;
    // Reset so that runFailed during loading reports unreadable rather than failed.
    running_ = false;
    if (UpdateReport::Script* script = current())
        script->status = kRunning;
}

void ReportObserver::scriptStarted() {
    running_ = true;
}

void ReportObserver::scriptSkipped() {
    if (UpdateReport::Script* script = current())
        script->status = QStringLiteral("skipped");
    // Clears the current script, so events before the next scriptLoading touch no entry.
    index_ = -1;
}

void ReportObserver::statementDone() {
    if (UpdateReport::Script* script = current())
        ++script->statements;
}

void ReportObserver::stopped(const char* status, int line, const QString& error) {
    if (UpdateReport::Script* script = current()) {
        script->status = QString::fromLatin1(status);
        script->line = line;
        script->error = error;
    }
}

void ReportObserver::scriptEnded() {
    if (UpdateReport::Script* script = current(); script && script->status == kRunning)
        script->status = QStringLiteral("done");
    index_ = -1;
}

// A script file that could not be read ends the run while it is loaded; an error of the executor
// that does not come from the engine, while it runs.
void ReportObserver::runFailed(const QString& error) {
    UpdateReport::Script* script = current();
    // A script already stopped by scriptFailed or scriptUnreadable keeps its own status and error.
    if (!script || script->status != kRunning)
        return;
    script->status = running_ ? QStringLiteral("failed") : QStringLiteral("unreadable");
    script->error = error;
    index_ = -1;
}

bool writeJsonFile(const QString& fileName, const QJsonDocument& document, QString& reason) {
    QFile file(fileName);
    // If open, write or flush fails, the file's error string becomes the reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document.toJson()) < 0 || !file.flush()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace akt
