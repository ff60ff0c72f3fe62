#pragma once

#include "update/database/database_facts.h"
#include "update/safety/database_header.h"

#include <QString>

#include <optional>

namespace akt {

class Connection;

// The database a connection string names, as its server knows it, and that database's file on this
// computer, proven to be the same: what the backup tool reads is what the scripts will change.
struct ServedDatabase {
    QString target;        // the connection string the run was given
    QString serviceTarget; // the service manager of the server that serves it
    DatabaseFacts facts;   // what the server says, read as the administrator
    QString file;          // the file on this computer: the server's own full name of it
    DatabaseHeader header; // that file's header, read while the server had it open
};

// Attaches `administrator` (a connection not in use, with the administrator's parameter lines) to
// `target`, reads what the server says of the database and checks this computer's file of the server's
// name against it: the same moment of creation and page size in its header, and held open by an engine
// while the server has it open. Detaches again. Nothing when the database cannot be found or
// proven; `refusal` then says why, in Polish, ending with "baza danych nie została zmieniona".
std::optional<ServedDatabase> findServedDatabase(Connection& administrator, const QString& target, QString& refusal);

} // namespace akt
