/*
 * Builds everything the update run gives to or takes from gbak: the tool's location, the backup
 * and restore file names, the parameter strings, and the tests of its results. Both reserve
 * functions create the file before gbak runs, so a result is judged on a file that already existed
 * empty. A run counts only if it ended cleanly and left a non-empty file.
 */
#include "run/backup_tool.h"

#include "support/file_replacement.h"
#include "support/program_path.h"
#include "update/safety/administrator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace akt {
namespace {

// Enough of the tool's output to hold its error and the reason under it.
constexpr int kWordsShown = 6;

// Quotes keep a path with spaces as one argument on the tool's command line.
QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

QString randomLetters(int count) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return text;
}

// "odtw_" and six letters or digits, ".fdb", in the database's folder: recognisable for what it is,
// should a crash leave it behind.
QString restoreFileName(const QString& databaseFile, const QString& letters) {
    // The path is absolute and in native separators, so it can replace the database by rename
    // within one folder.
    return QDir::toNativeSeparators(QFileInfo(databaseFile).absolutePath() + QStringLiteral("/odtw_") + letters +
                                    QStringLiteral(".fdb"));
}

// Both steps write one file; only a clean run of the tool that left it non-empty has done its work.
bool cleanRunLeftAFile(const RunResult& result, const QString& file) {
    const QFileInfo written(file);
    // A reserved file already exists at size 0, so existence alone proves nothing; only growth
    // past zero shows the tool wrote it.
    return result.succeeded() && written.isFile() && written.size() > 0;
}

} // namespace

QString locateBackupTool(const QString& programFolder) {
    // No separator is added: programFolder is expected to end with one.
    const QString besideUs = programFolder + QStringLiteral("gbak");
#ifdef Q_OS_WIN
    return besideUs; // the program runner adds the extension
#else
    if (isRunnable(besideUs))
        return besideUs;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    return onPath.isEmpty() ? besideUs : onPath;
#endif
}

QString backupFileName(const QString& programFolder, const QDateTime& when) {
    return programFolder + QStringLiteral("Kopia_") + when.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".fbk");
}

QString reserveBackupFile(const QString& programFolder, const QDateTime& when, QString& reason) {
    // chopped(4) drops ".fbk", so a number can go before the extension, as in
    // "Kopia_<stamp>_2.fbk".
    return createNumberedFile(backupFileName(programFolder, when).chopped(4), QStringLiteral(".fbk"), reason);
}

QString reserveRestoreFile(const QString& databaseFile, QString& reason) {
    // The attempt number is ignored; each try draws six fresh letters.
    return createFirstFreeFile([&](int) { return restoreFileName(databaseFile, randomLetters(6)); }, reason);
}

QString restoreFileNameLike(const QString& databaseFile) {
    // Six ASCII letters, the same byte length as any random name, so the length check holds for
    // the real one.
    return restoreFileName(databaseFile, QStringLiteral("xxxxxx"));
}

bool fitsBackupTool(const QString& path) {
    // Counted in encoded bytes, not characters: a non-ASCII letter may take more than one of the
    // 255.
    return QFile::encodeName(path).size() <= kBackupToolPathLimit;
}

QString backupParameters(const QString& databasePath, const QString& backupFile) {
    return QStringLiteral("-B -t -user %1 -pas %2 ").arg(kAdministratorUser, kAdministratorPassword) +
           quoted(databasePath) + QLatin1Char(' ') + quoted(backupFile);
}

QString restoreParameters(const QString& backupFile, const QString& restoredFile) {
    return QStringLiteral("-r -REP -user %1 -pas %2 ").arg(kAdministratorUser, kAdministratorPassword) +
           quoted(backupFile) + QLatin1Char(' ') + quoted(restoredFile);
}

bool backupSucceeded(const RunResult& result, const QString& backupFile) {
    return cleanRunLeftAFile(result, backupFile);
}

bool restoreSucceeded(const RunResult& result, const QString& restoredFile) {
    return cleanRunLeftAFile(result, restoredFile);
}

int shownExitCode(const RunResult& result) {
    // A crash or an unfinished run has no meaningful exit code, hence -1.
    return result.finished && !result.crashed ? result.exitCode : -1;
}

QString backupToolWords(const RunResult& result) {
    QString words;
    for (const QString& line : lastOutputLines(result.output, kWordsShown))
        words += QStringLiteral("\r\n") + line;
    return words;
}

} // namespace akt
