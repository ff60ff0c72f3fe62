#pragma once

#include <QString>

namespace akt {

// Creates `path` as a new, empty file. False when anything stands at that path already or the file
// cannot be created; `reason` then holds the system's words. Two processes asking for the same path
// at the same moment never both succeed.
bool createNewFile(const QString& path, QString& reason);

// Creates a new, empty file named stem + extension, or, when that name is taken, stem + "_2" +
// extension, "_3", ...: the name of the file created, empty when none could be (`reason` says why).
QString createNumberedFile(const QString& stem, const QString& extension, QString& reason);

// Puts the file `replacement` in the place of the file `target`, which it replaces in one rename: a
// reader of `target` sees the old file or the new one, never a mixture, and a crash on the way leaves
// one of them. `replacement` first takes over the owner, group and permissions of `target` (a server
// running as another user must still open it) and is flushed to the disk. Both must be in the same
// folder. On failure `target` is as it was, `replacement` is left where it is for the caller, and
// `reason` holds the system's words.
bool replaceFile(const QString& replacement, const QString& target, QString& reason);

} // namespace akt
