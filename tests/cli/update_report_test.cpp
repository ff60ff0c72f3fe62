// The report follows the run's events: what each script came to, however the run ended.
#include "cli/update_report.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace akt {
namespace {

// All three entries start as "skipped" with 0 statements, so an entry the observer never reaches
// keeps that status in the JSON.
UpdateReport threeScripts() {
    UpdateReport report;
    for (const char* name : {"10_A", "20_B", "30_C"})
        report.scripts.push_back({name, QStringLiteral("/p/DBSRC/") + name + ".SQL", "skipped", 0, {}, {}});
    return report;
}

// Reads one entry, by index, from the "scripts" array of a fresh toJson.
QJsonObject script(const UpdateReport& report, int index) {
    return report.toJson().value("scripts").toArray().at(index).toObject();
}

// scriptLoading picks the entry that the following calls change. Each statementDone adds one to
// its count, scriptFailed records the line and error, and scriptEnded leaves it "done" unless it
// failed. Only the failed entry gets "line" and "error" keys; the done entry has neither.
TEST(UpdateReport, AFailedScriptStopsTheRestAndIsNamedWithItsLine) {
    UpdateReport report = threeScripts();
    ReportObserver observer(report);
    observer.backupTaken("/p/Kopia.fbk");
    observer.scriptLoading(0);
    observer.scriptStarted();
    observer.statementDone();
    observer.statementDone();
    observer.scriptEnded();
    observer.scriptLoading(1);
    observer.scriptStarted();
    observer.statementDone();
    observer.scriptFailed(7, "violation");
    observer.scriptEnded();
    observer.scriptLoading(2);
    observer.scriptSkipped();
    observer.returnedToBackup();

    EXPECT_EQ(script(report, 0),
              (QJsonObject{{"name", "10_A"}, {"file", "/p/DBSRC/10_A.SQL"}, {"status", "done"}, {"statements", 2}}));
    EXPECT_EQ(script(report, 1), (QJsonObject{{"name", "20_B"},
                                              {"file", "/p/DBSRC/20_B.SQL"},
                                              {"status", "failed"},
                                              {"statements", 1},
                                              {"line", 7},
                                              {"error", "violation"}}));
    EXPECT_EQ(script(report, 2).value("status"), "skipped");
    const QJsonObject json = report.toJson();
    EXPECT_EQ(json.value("backup"), "/p/Kopia.fbk");
    EXPECT_EQ(json.value("returnedToBackup"), true);
}

// runFailed right after scriptLoading, with no scriptStarted, marks that entry "unreadable" with
// the message; later entries stay "skipped". With no backupTaken call, backup and versionBefore
// are null in the JSON.
TEST(UpdateReport, AnUnreadableFileAndARunThatNeverBeganAreToldApart) {
    UpdateReport report = threeScripts();
    ReportObserver observer(report);
    observer.scriptLoading(0);
    observer.runFailed("Cannot open file");

    EXPECT_EQ(script(report, 0).value("status"), "unreadable");
    EXPECT_EQ(script(report, 0).value("error"), "Cannot open file");
    EXPECT_EQ(script(report, 1).value("status"), "skipped");
    const QJsonObject json = report.toJson();
    EXPECT_TRUE(json.value("backup").isNull());
    EXPECT_TRUE(json.value("versionBefore").isNull());
}

} // namespace
} // namespace akt
