#include "cli/update_commands.h"

#include "cli/headless_update.h"
#include "cli/update_command.h"
#include "cli/update_list.h"
#include "support/termination_signals.h"
#include "update/firebird/client_library.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <memory>
#include <optional>
#include <vector>

namespace akt {
namespace {

// The report is written also when the run was cut short; a report that cannot be written at the end is
// said, and the update's own code stands.
bool writeReport(const QString& fileName, const QJsonDocument& document, QTextStream& errors) {
    if (fileName.isEmpty())
        return true;
    QString reason;
    if (writeJsonFile(fileName, document, reason))
        return true;
    errors << "Nie zapisano raportu " << fileName << ": " << reason << Qt::endl;
    return false;
}

// Before anything is touched the report file is made, saying that the run has not ended (exit code 3, cut
// short): a report that cannot be written is found before the update, not after it, and a run that is
// killed leaves no earlier night's report behind saying 0.
bool startReport(const QString& fileName, const QJsonDocument& document, QTextStream& errors) {
    if (writeReport(fileName, document, errors))
        return true;
    errors << "Raport nie może zostać zapisany - aktualizacja nie została rozpoczęta." << Qt::endl;
    return false;
}

UpdateReport unfinishedReport(const QString& serwer, const QString& baza) {
    UpdateReport report;
    report.database = baza;
    report.server = serwer;
    report.exitCode = 3;
    return report;
}

int updateOne(HeadlessUpdater& updater, const UpdateCommand& command, QTextStream& errors) {
    if (!startReport(command.reportFile, QJsonDocument(unfinishedReport(command.serwer, command.baza).toJson()),
                     errors))
        return 3;
    UpdateReport report;
    const int code = updater.update(command, command.serwer, command.baza, report);
    writeReport(command.reportFile, QJsonDocument(report.toJson()), errors);
    return code;
}

struct SummaryLine {
    QString connection;
    std::optional<int> version;
    int exitCode;
};

int updateList(HeadlessUpdater& updater, const UpdateCommand& command, QTextStream& out, QTextStream& errors) {
    QString error;
    const std::optional<std::vector<ListedDatabase>> databases = readDatabaseList(command.listFile, error);
    if (!databases) {
        errors << "Nie można odczytać listy baz danych " << command.listFile << ": " << error << Qt::endl;
        return 3;
    }
    QJsonArray unfinished;
    for (const ListedDatabase& database : *databases)
        unfinished.append(unfinishedReport(database.serwer, database.baza).toJson());
    if (!startReport(command.reportFile, QJsonDocument(unfinished), errors))
        return 3;
    QJsonArray reports;
    std::vector<SummaryLine> summary;
    int worst = 0;
    for (const ListedDatabase& database : *databases) {
        // A request to end the program ends the list too: no database is started after it.
        QCoreApplication::processEvents();
        UpdateReport report;
        int code = 3;
        if (!updater.endRequested()) {
            out << "=== " << database.connection << Qt::endl;
            code = updater.update(command, database.serwer, database.baza, report);
        } else {
            report.database = database.baza;
            report.server = database.serwer;
            report.exitCode = code;
        }
        reports.append(report.toJson());
        summary.push_back({database.connection, report.versionBefore, code});
        worst = worseExitCode(worst, code);
    }
    out << "=== Podsumowanie" << Qt::endl;
    for (const SummaryLine& line : summary)
        out << line.connection << "  wersja: " << (line.version ? QString::number(*line.version) : QStringLiteral("-"))
            << "  " << outcomeText(line.exitCode) << "  kod: " << line.exitCode << Qt::endl;
    writeReport(command.reportFile, QJsonDocument(reports), errors);
    return worst;
}

} // namespace

int runUpdateCommand(const QStringList& arguments, const QString& programFolder) {
    QTextStream out(stdout);
    QTextStream errors(stderr);
    QString error;
    const std::optional<UpdateCommand> command = parseUpdateCommand(arguments, error);
    if (!command) {
        errors << error << Qt::endl << "Użycie: zobacz aktualizacja --help" << Qt::endl;
        return 3;
    }
    QString libraryError;
    const std::unique_ptr<ClientLibrary> library = ClientLibrary::load(&libraryError);
    if (!library) {
        errors << libraryError << Qt::endl;
        return 1;
    }
    library->leaveTerminationSignalsToTheProgram();

    HeadlessUpdater updater(*library, programFolder, out, errors);
    QObject receiver;
    const TerminationSignals signals_(
        &receiver, [&updater](int) { updater.requestEnd(); }, [&updater] { updater.cancelRunningCall(); });
    if (command->kind == UpdateCommand::Kind::List)
        return updateList(updater, *command, out, errors);
    return updateOne(updater, *command, errors);
}

} // namespace akt
