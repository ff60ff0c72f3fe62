// Picking the database to update: connect, read its schema version, and list the scripts made for it.
#include "run/aktualizacja_unit.h"

#include "run/script_folders.h"
#include "support/error_text.h"
#include "update/catalogue/script_list.h"
#include "update/database/database_session.h"
#include "update/database/ods_version.h"
#include "update/firebird/service_manager.h"
#include "update/safety/administrator.h"

#include <exception>

namespace akt {

namespace {

// Unknown is no reason to refuse a database; gbak then has the last word.
std::optional<OdsVersion> odsOf(Connection& database) {
    try {
        return odsVersion(database);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// A run on this database that began and never ended (its program was killed) may have left it half
// updated, shut down, or with a restore's file beside it. That is said before anything else, with that
// run's backup, and the person chooses: No leaves everything as it is; Yes goes on, and first brings the
// database back online when that run left it shut down.
bool TFRM_aktualizacja::goOnAfterUnfinishedRun() {
    const QString target = Connection::targetFor(serwer, baza);
    const std::optional<UnfinishedRun> unfinished = RunRecord::lastUnfinished(filesFolder_, target, QString());
    if (!unfinished)
        return true;
    QString facts =
        QStringLiteral("Poprzednia aktualizacja tej bazy danych nie została zakończona - program "
                       "przerwano (zapis przebiegu: %1). Baza danych może być zaktualizowana tylko "
                       "częściowo. Kopia bezpieczeństwa sprzed tamtej aktualizacji: %2.")
            .arg(unfinished->record, unfinished->backup.isEmpty() ? QStringLiteral("brak") : unfinished->backup);
    if (unfinished->databaseShutDown)
        facts += QStringLiteral(" Tamten przebieg wyłączył bazę danych (shutdown); dalsza aktualizacja ją włączy.");
    view.appendLog(facts);
    if (!view.askYesNo(facts + QStringLiteral("\r\nKontynuować aktualizację?"),
                       MainWindowView::Question::GoOnAfterUnfinishedRun)) {
        view.appendLog(QStringLiteral("Aktualizacja nie została rozpoczęta - baza danych nie została zmieniona."));
        return false;
    }
    RunRecord::takeOver(*unfinished, clock_->now());
    if (unfinished->databaseShutDown && !unfinished->file.isEmpty())
        bringBackOnline(target, unfinished->file);
    return true;
}

// The database a killed run left shut down, online again through its server's service manager: the local
// one, or the local server's when the file is open there. A database somebody already brought back is
// left as it is.
void TFRM_aktualizacja::bringBackOnline(const QString& target, const QString& file) {
    for (const bool throughServer : {false, true}) {
        try {
            administratorServices(IBDatabase.library(), &engineCalls_, serviceTargetFor(target, throughServer))
                .bringOnline(file);
            view.appendLog(QStringLiteral("Baza danych wyłączona przez przerwany przebieg została włączona."));
            return;
        } catch (const std::exception&) {
        }
    }
}

void TFRM_aktualizacja::cxtxtNowaBazaPropertiesButtonClick() {
    // The list must not be rebuilt under a running loop.
    if (running())
        return;
    if (!view.executeOpenDialog())
        return;
    stop = false;
    baza = view.openDialogFileName();
    pick_ = Pick{true, false, -1, false};

    pickedOds_.reset();
    if (!goOnAfterUnfinishedRun()) {
        view.setStartEnabled(false);
        return;
    }
    bool connected = false;
    try {
        connected = ConnectDatabase(IBDatabase, view, serwer, baza, user, pass);
    } catch (const std::exception& error) {
        // Closing the previous database's connection failed; the new one was never tried.
        view.appendLog(errorText(error));
    }
    if (!connected) {
        view.plainMessage(QStringLiteral("Nie można połączyć z: ") + baza);
        // Start would otherwise update this path with the list of an earlier choice.
        view.setStartEnabled(false);
        return;
    }

    const int version = GetDBVersion(IBDatabase, view);
    pick_ = Pick{true, true, version, acceptedVersion(version)};
    const QString versionLine = QStringLiteral("Wersja bazy danych:") + QString::number(version);
    if (!acceptedVersion(version)) {
        view.plainMessage(QStringLiteral("Tej wersji bazy nie możesz aktualizować"));
        view.appendLog(versionLine);
        view.setStartEnabled(false);
        return;
    }
    view.appendLog(versionLine);
    pickedOds_ = odsOf(IBDatabase);
    view.setPathText(baza);
    view.scriptList().clear();
    for (const QString& sub : updateModeFolders(version))
        FillScriptList(scriptFolder(sub));
    view.setStartEnabled(true);
}

} // namespace akt
