// Picking the database to update: connect, read its schema version, and list the scripts made for it.
#include "run/aktualizacja_unit.h"

#include "run/script_folders.h"
#include "support/error_text.h"
#include "update/catalogue/script_list.h"
#include "update/database/database_session.h"
#include "update/database/ods_version.h"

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
