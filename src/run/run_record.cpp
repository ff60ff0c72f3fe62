#include "run/run_record.h"

#include "run/main_window_view.h"
#include "support/error_text.h"
#include "support/file_replacement.h"
#include "support/windows1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace akt {

const QString RunRecord::kUnfinished =
    QStringLiteral("=== Przebieg nie został zakończony (trwa albo program przerwano) ===");

void RunRecord::begin(const QString& folder, const QDateTime& start, const QString& target,
                      const QString& databasePath) {
    ended_ = false;
    target_ = target;
    backup_.clear();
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
    alive_.tryMarkerLock(file_);
    save();
}

void RunRecord::backupTaken(const QString& backupFile) {
    backup_ = backupFile;
    saveQuietly();
}

void RunRecord::databaseShutDown(const QString& howToBringOnline) {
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

void RunRecord::save() const {
    if (file_.isEmpty())
        return;
    view_.saveLog(file_);
    if (ended_)
        return;
    QFile file(file_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(unfinishedFacts()) < 0)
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
    if (file_.isEmpty() || ended_)
        return;
    ended_ = true;
    saveQuietly();
    alive_.release();
}

QByteArray RunRecord::unfinishedFacts() const {
    QStringList lines{kUnfinished, QStringLiteral("Baza danych: ") + target_};
    lines << QStringLiteral("Kopia bezpieczeństwa: ") + (backup_.isEmpty() ? QStringLiteral("brak") : backup_);
    if (!restored_.isEmpty())
        lines << QStringLiteral("Plik odtwarzania (niedokończony): ") + restored_;
    if (!howToBringOnline_.isEmpty())
        lines << QStringLiteral("Baza danych jest wyłączona (shutdown) przez ten przebieg. Aby ją włączyć: ") +
                     howToBringOnline_;
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += toWindows1250(line) + "\r\n";
    return bytes;
}

} // namespace akt
