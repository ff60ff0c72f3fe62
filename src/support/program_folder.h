#pragma once

#include <QString>

namespace akt {

// The folder of the running executable with a trailing separator; empty when there is no
// QCoreApplication yet.
QString programFolder();

// Where a run's files go (backups, log.txt, historia/, the dated error log), with a trailing separator:
// `programFolder` itself when this user may create files there, as it has always been; otherwise the
// user's own state folder, made when missing: $XDG_STATE_HOME/aktualizacja, else
// ~/.local/state/aktualizacja (%LOCALAPPDATA%\aktualizacja on Windows). `programFolder` when neither
// can be had.
QString filesFolderFor(const QString& programFolder);
// filesFolderFor(programFolder()).
QString filesFolder();

} // namespace akt
