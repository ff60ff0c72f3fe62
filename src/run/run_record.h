#pragma once

#include "support/exclusive_file_lock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace akt {

class MainWindowView;

// What the record of a run that did not end says: found by a later run on the same database.
struct UnfinishedRun {
    QString record;       // the record's file in historia/
    QString target;       // the database as the run was given it
    QString file;         // the database's file as the server named it, when the run got that far
    QString backup;       // empty when the run took none
    QString restoredFile; // the restore's unfinished file, when the run was killed while restoring
    bool databaseShutDown = false;
    bool takenOver = false; // a later run went on after it
};

// The run's own file in historia/, made when the run begins: the log so far and, for as long as the run is
// not over, what somebody who finds it after the program was killed needs to know (the database, the
// backup, the restore's new file, whether the database is shut down and how to bring it back). A lock
// held on the file for the run's life tells a later run whether this one still lives. When the run is
// over the file holds its log alone, as log.txt does.
class RunRecord {
public:
    explicit RunRecord(const MainWindowView& view) : view_(view) {}
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    // Makes folder/historia/<yyyyMMdd_HHmmss>_<database file name>.txt ("_2", ... when the name is taken)
    // and writes it. Throws FileError when it cannot.
    void begin(const QString& folder, const QDateTime& start, const QString& target, const QString& databasePath);
    // What a later run or an administrator needs to know, each saved at once (a file that cannot be written
    // is left as it is: the run goes on without it).
    void backupTaken(const QString& backupFile);
    void databaseShutDown(const QString& file, const QString& howToBringOnline);
    void databaseGivenBack();
    void restoring(const QString& restoredFile);
    // The log box to the file, with the unfinished run's facts unless ended. Throws FileError like saveLog.
    void save() const;
    // The run is over: the file gets the log alone, and the lock goes.
    void end();

    bool begun() const { return !file_.isEmpty(); }
    const QString& file() const { return file_; }

    // The first line of the facts an unfinished run leaves below its log.
    static const QString kUnfinished;

    // The newest record in folder/historia/ of a run on `target` that did not end and whose program no
    // longer lives (nobody holds its lock), not yet taken over by a later run; `own` (this run's record)
    // is left out. Nothing when there is none.
    static std::optional<UnfinishedRun> lastUnfinished(const QString& folder, const QString& target,
                                                       const QString& own);
    // Notes in an unfinished run's record that a run went on after it at `when`, so that it is not found again.
    static void takeOver(const UnfinishedRun& run, const QDateTime& when);
    // The restore's files named by records of runs that no longer live, in folder/historia/.
    static QStringList filesOfDeadRestores(const QString& folder);

private:
    void saveQuietly() const;
    QByteArray unfinishedFacts() const;

    const MainWindowView& view_;
    QString file_;
    ExclusiveFileLock alive_;
    bool ended_ = false;
    QString target_;
    QString backup_;
    QString databaseFile_;
    QString howToBringOnline_;
    QString restored_;
};

} // namespace akt
