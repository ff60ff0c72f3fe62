#pragma once

#include "support/program_runner.h"

#include <QDateTime>
#include <QString>

namespace akt {

// Everything the update run knows of Firebird's backup tool, gbak: where it is, what it is given
// and how its result is judged.

// "gbak" in `programFolder` (which ends with a separator) when it is there, otherwise the one on
// PATH. When neither exists the program-folder path is returned, so the failure to start names the
// place the tool was expected.
QString locateBackupTool(const QString& programFolder);

// The backup file of a run started at `when`: programFolder + "Kopia_" + yyyyMMdd_HHmmss + ".fbk".
QString backupFileName(const QString& programFolder, const QDateTime& when);

// Creates the backup file of a run started at `when` before the tool writes it, so that no two runs
// share one: backupFileName, or when that is taken (a run in the same second, an hour the clock
// repeats) the same with "_2", "_3", ... before ".fbk". Empty when no file could be created; `reason`
// then holds the system's words.
QString reserveBackupFile(const QString& programFolder, const QDateTime& when, QString& reason);

// Creates the file a restore of `databaseFile` writes into: a new, empty file with a name of its own
// in the database's folder, so that it can replace the database in one rename. Empty when none could
// be created; `reason` then holds the system's words.
QString reserveRestoreFile(const QString& databaseFile, QString& reason);
// A name as long as those reserveRestoreFile gives for `databaseFile`, for a check of its length.
QString restoreFileNameLike(const QString& databaseFile);

// The tool keeps the paths it is given in fields of 255 bytes of the file system's encoding; a longer
// path makes a backup that no restore can read.
constexpr int kBackupToolPathLimit = 255;
bool fitsBackupTool(const QString& path);

// The tool's parameter strings. It always runs as the built-in administrator, on the bare database
// path (it opens the file itself, never through a server); the paths go in as they are. A restore
// writes a new file, never the database itself.
QString backupParameters(const QString& databasePath, const QString& backupFile);
QString restoreParameters(const QString& backupFile, const QString& restoredFile);

// The restore replaces the database with the backup file, so only a clean run of the tool that left
// a non-empty file counts.
bool backupSucceeded(const RunResult& result, const QString& backupFile);
bool restoreSucceeded(const RunResult& result, const QString& restoredFile);

// The code a failure text shows: the tool's exit code, or -1 when it crashed or did not end.
int shownExitCode(const RunResult& result);

// What the tool said last, for the text of a failure: its last lines, one per line, each after CR LF;
// empty when it said nothing.
QString backupToolWords(const RunResult& result);

} // namespace akt
