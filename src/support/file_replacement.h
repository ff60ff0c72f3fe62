#pragma once

#include <QString>

#include <functional>

namespace akt {

// Creates `path` as a new, empty file. False when anything stands at that path already or the file
// cannot be created; `reason` then holds the system's words. Two processes asking for the same path
// at the same moment never both succeed.
bool createNewFile(const QString& path, QString& reason);

// Creates the first of the files nameAt(1), nameAt(2), ... whose name is free, as a new, empty file; gives
// up at a name that fails for another reason than being taken (`reason` says why) and after 1,000 names.
// The name of the file created, or empty.
QString createFirstFreeFile(const std::function<QString(int)>& nameAt, QString& reason);

// Creates a new, empty file named stem + extension, or, when that name is taken, stem + "_2" +
// extension, "_3", ...: the name of the file created, empty when none could be (`reason` says why).
QString createNumberedFile(const QString& stem, const QString& extension, QString& reason);

// Puts the file `replacement` in the place of the file `target`, which it replaces in one rename: a
// reader of `target` sees the old file or the new one, never a mixture, and a crash on the way leaves
// one of them. `replacement` first takes over the owner, group, extended attributes (ACL entries among
// them) and permissions of `target` (a server or an application account must still open it) and is
// flushed to the disk. Both must be in the same
// folder. On failure `target` is as it was, `replacement` is left where it is for the caller, and
// `reason` holds the system's words.
bool replaceFile(const QString& replacement, const QString& target, QString& reason);

} // namespace akt
