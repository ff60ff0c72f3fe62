#pragma once

#include <QString>

namespace akt {

// The folder of the running executable with a trailing separator; empty when there is no
// QCoreApplication yet.
QString programFolder();

// Empty when this user may create a file in `folder` (a path with a trailing separator); otherwise the
// system's words for why not. The file made to find out is removed again.
QString whyNoFilesIn(const QString& folder);

// Where a run's files go (backups, log.txt, historia/, the dated error log), with a trailing separator:
// `programFolder` itself when this user may create files there, as it has always been; otherwise the
// user's own state folder, made when missing: $XDG_STATE_HOME/aktualizacja, else
// ~/.local/state/aktualizacja (%LOCALAPPDATA%\aktualizacja on Windows). `programFolder` when neither
// can be had.
QString filesFolderFor(const QString& programFolder);
// filesFolderFor(programFolder()).
QString filesFolder();

} // namespace akt
