/*
 * Keeps each run's history file in historia/ and reads those of earlier runs. begin creates a
 * numbered file and takes a marker lock on it. Each fact setter stores its value and rewrites the
 * file: the view's saved log, then, until end, a block of facts headed by kUnfinished.
 * lastUnfinished and filesOfDeadRestores scan the records newest first, parse that block, and
 * count a record as dead when nobody holds its lock. takeOver appends a line so that a record is
 * passed over by later lookups.
 */
#include "run/run_record.h"

#include "run/main_window_view.h"
#include "support/error_text.h"
#include "support/file_replacement.h"
#include "support/windows1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <exception>

namespace akt {

// unfinishedFacts writes this exact line and readUnfinished searches for it, so a record counts as
// unfinished only while both use the same text.
const QString RunRecord::kUnfinished =
    QStringLiteral("=== Przebieg nie został zakończony (trwa albo program przerwano) ===");

namespace {

const QString kDatabase = QStringLiteral("Baza danych: ");
const QString kDatabaseFile = QStringLiteral("Plik bazy danych: ");
const QString kBackup = QStringLiteral("Kopia bezpieczeństwa: ");
const QString kRestoring = QStringLiteral("Plik odtwarzania (niedokończony): ");
const QString kShutDown = QStringLiteral("Baza danych jest wyłączona (shutdown) przez ten przebieg. Aby ją włączyć: ");
const QString kTakenOver = QStringLiteral("Następny przebieg tej bazy danych kontynuował po tym: ");
// With no backup, the line reads kBackup followed by this word, and readUnfinished leaves backup
// empty for exactly that line.
const QString kNone = QStringLiteral("brak");

// The facts below the unfinished line of a record, or nothing for a record of a run that ended.
std::optional<UnfinishedRun> readUnfinished(const QString& record) {
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Lines are split on CR LF, as saveLog and unfinishedFacts end them; lastIndexOf takes the
    // last marker, which is the appended facts block.
    const QStringList lines = fromWindows1250(file.readAll()).split(QStringLiteral("\r\n"));
    const qsizetype start = lines.lastIndexOf(RunRecord::kUnfinished);
    if (start < 0)
        return std::nullopt;
    UnfinishedRun run;
    run.record = record;
    // takeOver appends its line after the facts, so it too lies below the marker and is seen here.
    for (const QString& line : lines.mid(start + 1)) {
        if (line.startsWith(kTakenOver))
            run.takenOver = true;
        else if (line.startsWith(kDatabase))
            run.target = line.mid(kDatabase.size());
        else if (line.startsWith(kDatabaseFile))
            run.file = line.mid(kDatabaseFile.size());
        else if (line.startsWith(kBackup) && line != kBackup + kNone)
            run.backup = line.mid(kBackup.size());
        else if (line.startsWith(kRestoring))
            run.restoredFile = line.mid(kRestoring.size());
        else if (line.startsWith(kShutDown))
            run.databaseShutDown = true;
    }
    return run;
}

// A run lives while its program holds the lock on its record.
bool stillRunning(const QString& record) {
    ExclusiveFileLock probe;
    // Only Busy means alive; a record whose lock can be taken is treated as left by a killed
    // program.
    return probe.tryMarkerLock(record) == ExclusiveFileLock::Result::Busy;
}

QStringList recordsNewestFirst(const QString& folder) {
    const QDir history(folder + QStringLiteral("historia"));
    QStringList records;
    // Names begin with the start time as yyyyMMdd_HHmmss, so reversed name order puts the latest
    // start first.
    for (const QString& name : history.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name | QDir::Reversed))
        records << history.filePath(name);
    return records;
}

} // namespace

std::optional<UnfinishedRun> RunRecord::lastUnfinished(const QString& folder, const QString& target,
                                                       const QString& own) {
    for (const QString& record : recordsNewestFirst(folder)) {
        if (record == own)
            continue;
        const std::optional<UnfinishedRun> run = readUnfinished(record);
        // The newest matching record wins; older unfinished runs on the same target are not
        // reported.
        if (run && !run->takenOver && run->target == target && !stillRunning(record))
            return run;
    }
    return std::nullopt;
}

QStringList RunRecord::filesOfDeadRestores(const QString& folder) {
    QStringList files;
    for (const QString& record : recordsNewestFirst(folder)) {
        const std::optional<UnfinishedRun> run = readUnfinished(record);
        if (run && !run->restoredFile.isEmpty() && !stillRunning(record))
            files << run->restoredFile;
    }
    return files;
}

void RunRecord::takeOver(const UnfinishedRun& run, const QDateTime& when) {
    QFile file(run.record);
    // Appending leaves the facts block intact; a file that cannot be opened is skipped without
    // error.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(toWindows1250(kTakenOver + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + "\r\n");
}

void RunRecord::begin(const QString& folder, const QDateTime& start, const QString& target,
                      const QString& databasePath) {
    // Every fact is reset so that a second begin on the same object carries nothing from the
    // previous run.
    ended_ = false;
    target_ = target;
    backup_.clear();
    databaseFile_.clear();
    howToBringOnline_.clear();
    restored_.clear();
    const QString history = folder + QStringLiteral("historia");
    QDir().mkpath(history);
    QString reason;
    file_ = createNumberedFile(history + QDir::separator() + start.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                   QLatin1Char('_') + QFileInfo(databasePath).fileName(),
                               QStringLiteral(".txt"), reason);
    if (file_.isEmpty())
        throw FileError::cannotCreate(history, reason);
    // The lock is held until end(); stillRunning in a later run probes this same file.
    alive_.tryMarkerLock(file_);
    save();
}

void RunRecord::backupTaken(const QString& backupFile) {
    backup_ = backupFile;
    saveQuietly();
}

void RunRecord::databaseShutDown(const QString& file, const QString& howToBringOnline) {
    databaseFile_ = file;
    howToBringOnline_ = howToBringOnline;
    saveQuietly();
}

void RunRecord::databaseGivenBack() {
    howToBringOnline_.clear();
    saveQuietly();
}

void RunRecord::restoring(const QString& restoredFile) {
    restored_ = restoredFile;
    saveQuietly();
}

// The record is written over in place, never emptied first: its lock stays with its file, and a program
// killed while it writes leaves the new text over the old one, not an empty file that says nothing.
void RunRecord::save() const {
    if (file_.isEmpty())
        return;
    // The log goes through a temporary file because saveLog creates or truncates its target, which
    // would empty the record itself.
    QTemporaryFile log(file_ + QStringLiteral(".XXXXXX"));
    if (!log.open())
        throw FileError::cannotCreate(file_, log.errorString());
    view_.saveLog(log.fileName());
    QByteArray bytes = log.readAll();
    if (!ended_)
        bytes += unfinishedFacts();
    QFile file(file_);
    // ReadWrite opens without truncating; resize then cuts whatever tail of the old text is longer
    // than the new one.
    if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size() || !file.resize(bytes.size()) ||
        !file.flush())
        throw FileError::cannotCreate(file_, file.errorString());
}

void RunRecord::saveQuietly() const {
    try {
        save();
    } catch (const std::exception&) {
        // The run's end says that its history could not be written; the run does not stop for it.
    }
}

void RunRecord::end() {
    // Without begin there is no file, and a second end would only rewrite the same text.
    if (file_.isEmpty() || ended_)
        return;
    // ended_ is set before saving so that the final text holds the log alone, without the facts
    // block.
    ended_ = true;
    saveQuietly();
    alive_.release();
}

QByteArray RunRecord::unfinishedFacts() const {
    QStringList lines{kUnfinished, kDatabase + target_};
    if (!databaseFile_.isEmpty())
        lines << kDatabaseFile + databaseFile_;
    lines << kBackup + (backup_.isEmpty() ? kNone : backup_);
    if (!restored_.isEmpty())
        lines << kRestoring + restored_;
    if (!howToBringOnline_.isEmpty())
        lines << kShutDown + howToBringOnline_;
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += toWindows1250(line) + "\r\n";
    return bytes;
}

} // namespace akt
