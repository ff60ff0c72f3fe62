#pragma once

#include <QString>

namespace akt {

struct ServedDatabase;

// How every refusal and failure before the backup ends: nothing has been touched. A caller that turns
// such a text into another's looks for these words.
inline const QString kUnchanged = QStringLiteral(" - baza danych nie została zmieniona.");

// What keeps the update from backing up, restoring and replacing this database without losing anything,
// checked before anything is touched. Each returns the refusal in Polish (naming the cause and the way
// out, ending with "baza danych nie została zmieniona"), or an empty text when there is none.

// States of the database that the backup and the restore would ignore or lose: read-only, in a shutdown
// mode, with a shadow, made of several files, locked for a physical backup, held by other attachments.
QString stateRefusal(const ServedDatabase& database);

// What the replacement of the file by the restored one needs from this computer and this user: a file
// with no other name (hard link), a folder the user may create files in, an owner and a group the user
// may give the new file.
QString replacementRefusal(const QString& file);

} // namespace akt
