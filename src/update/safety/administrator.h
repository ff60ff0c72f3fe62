#pragma once

#include "update/firebird/service_manager.h"

#include <QString>

namespace akt {

// The account the backup tool has always run with, built into the program. Whatever the run does to keep
// the database to itself (counting other attachments, shutting the database down and bringing it back)
// it does as this account, so that what the backup tool may do, the run may check.
inline const QString kAdministratorUser = QStringLiteral("SYSDBA");
inline const QString kAdministratorPassword = QStringLiteral("plumbjoin");

// The service manager `serviceTarget` names, attached as that account.
inline ServiceManager administratorServices(const ClientLibrary& library, LongCalls* calls,
                                            const QString& serviceTarget) {
    return ServiceManager(library, calls, serviceTarget, kAdministratorUser, kAdministratorPassword);
}

} // namespace akt
