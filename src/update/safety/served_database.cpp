#include "update/safety/served_database.h"

#include "support/error_text.h"
#include "support/exclusive_file_lock.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"
#include "update/firebird/service_manager.h"
#include "update/safety/database_refusals.h"

#include <QFileInfo>

namespace akt {
namespace {

QString notThisFile(const QString& target, const QString& file, const QString& difference) {
    return QStringLiteral("Plik %1 na tym komputerze nie jest bazą danych, którą serwer udostępnia jako %2 (%3), "
                          "więc kopia bezpieczeństwa nie byłaby kopią zmienianej bazy")
               .arg(file, target, difference) +
           kUnchanged;
}

// Whether the file's header agrees with the server's facts; empty when it does, else what differs. The
// moment of creation (or of the last restore) is kept to a ten-thousandth of a second: two databases made
// apart do not share it. The next transaction is not compared: the engine writes it to the file later.
QString headerDifference(const DatabaseFacts& facts, const QString& file, DatabaseHeader& header) {
    QString reason;
    const std::optional<DatabaseHeader> read = readDatabaseHeader(file, reason);
    if (!read)
        return QStringLiteral("nie można odczytać pliku: ") + reason;
    header = *read;
    if (facts.pageSize != header.pageSize)
        return QStringLiteral("rozmiar strony: serwer %1, plik %2").arg(facts.pageSize).arg(header.pageSize);
    if (facts.creationDay != header.creationDay || facts.creationTime != header.creationTime)
        return QStringLiteral("inna data utworzenia");
    return QString();
}

// While the server has the database open, an engine holds the file: a file nobody holds is another file.
QString openByAnEngine(const QString& file) {
    ExclusiveFileLock probe;
    switch (probe.tryLock(file)) {
    case ExclusiveFileLock::Result::Busy:
        return QString();
    case ExclusiveFileLock::Result::Locked:
        return QStringLiteral("serwer nie ma tego pliku otwartego");
    case ExclusiveFileLock::Result::Failed:
        return QStringLiteral("nie można otworzyć pliku: ") + probe.reason();
    }
    return QString();
}

std::optional<ServedDatabase> checkFile(ServedDatabase database, QString& refusal) {
    const QFileInfo file(database.file);
    if (database.file.isEmpty() || !file.isAbsolute() || !file.isFile()) {
        // The backup tool opens the file itself, by the name the server gives it.
        refusal = QStringLiteral("Nie znaleziono pliku bazy danych na tym komputerze: ") +
                  (database.file.isEmpty() ? database.target : database.file) + kUnchanged;
        return std::nullopt;
    }
    QString difference = headerDifference(database.facts, database.file, database.header);
    if (difference.isEmpty())
        difference = openByAnEngine(database.file);
    if (!difference.isEmpty()) {
        refusal = notThisFile(database.target, database.file, difference);
        return std::nullopt;
    }
    return database;
}

} // namespace

std::optional<ServedDatabase> findServedDatabase(Connection& administrator, const QString& target, QString& refusal) {
    ServedDatabase database;
    database.target = target;
    try {
        administrator.disconnect();
        administrator.setTarget(target);
        administrator.connect();
        database.facts = readDatabaseFacts(administrator);
        database.file = database.facts.fileName;
        database.serviceTarget = serviceTargetFor(target, database.facts.remote);
        std::optional<ServedDatabase> found = checkFile(database, refusal);
        administrator.disconnect();
        return found;
    } catch (const std::exception& error) {
        try {
            administrator.disconnect();
        } catch (const std::exception&) {
        }
        // Asked as the administrator the backup tool runs as, who sees every attachment: without an answer
        // nobody knows whether the restore would replace a database others still use.
        refusal = QStringLiteral("Nie udało się sprawdzić, czy baza danych jest używana przez inne połączenia - baza "
                                 "danych nie została zmieniona:\r\n") +
                  errorText(error);
        return std::nullopt;
    }
}

} // namespace akt
