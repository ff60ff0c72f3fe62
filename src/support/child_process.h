#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace akt {

// What the program runner does with every child it starts.

// Appends `more` to `kept`, keeping only its last `limit` bytes.
void keepTail(QByteArray& kept, const QByteArray& more, int limit);

// Starts the child reading the null device and writing its output and errors into one channel; false when
// it did not start within `timeoutMs` (-1: no limit).
bool startWithoutInput(QProcess& process, const QString& file, const QStringList& arguments, int timeoutMs);

// Asks the child to end, then makes it. The caller has given up on what it writes.
void endChild(QProcess& process);

} // namespace akt
