/*
 * Reads the major and minor on-disk structure version of the attached database with one
 * database_info request for both items, then picks each value out of the 32-byte answer. Throws
 * DatabaseError when not attached, on an error status, or when an item is missing.
 */
#include "update/database/ods_version.h"

#include "update/firebird/client_library.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"

#include <ibase.h>

namespace akt {

namespace {

// One item of a database information answer: its code, a two-byte length, then the value.
int itemValue(const ClientLibrary& library, const char* answer, int size, char code) {
    int at = 0;
    // A non-matching item, or one that overruns the buffer, is skipped by its 3-byte head plus
    // length, so an overrun ends the loop and the throw follows.
    while (at + 3 <= size && answer[at] != isc_info_end) {
        const int length = int(library.api().vax_integer(answer + at + 1, 2));
        if (answer[at] == code && at + 3 + length <= size)
            return int(library.api().vax_integer(answer + at + 3, short(length)));
        at += 3 + length;
    }
    throw DatabaseError(QStringLiteral("The engine did not report the database's on-disk structure version"));
}

} // namespace

OdsVersion odsVersion(Connection& database) {
    if (!database.connected())
        throw DatabaseError::databaseNotOpen();
    const ClientLibrary& library = database.library();
    const char items[] = {isc_info_ods_version, isc_info_ods_minor_version, isc_info_end};
    char answer[32] = {};
    ISC_STATUS_ARRAY status;
    library.api().database_info(status, database.handle(), short(sizeof items), items, short(sizeof answer), answer);
    checkStatus(library, status);
    return {itemValue(library, answer, int(sizeof answer), isc_info_ods_version),
            itemValue(library, answer, int(sizeof answer), isc_info_ods_minor_version)};
}

} // namespace akt
