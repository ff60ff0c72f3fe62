#pragma once

#include "support/exclusive_file_lock.h"

#include <QDateTime>
#include <QString>

namespace akt {

class MainWindowView;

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
    void databaseShutDown(const QString& howToBringOnline);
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

private:
    void saveQuietly() const;
    QByteArray unfinishedFacts() const;

    const MainWindowView& view_;
    QString file_;
    ExclusiveFileLock alive_;
    bool ended_ = false;
    QString target_;
    QString backup_;
    QString howToBringOnline_;
    QString restored_;
};

} // namespace akt
