#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace akt {

// One database of a list, as a Firebird connection string names it: "host:path", "host/port:path",
// or a bare path for the embedded engine ("C:\..." is a bare path: one letter is a drive, not a host).
struct ListedDatabase {
    QString connection; // the line as written, blanks around it removed
    QString serwer;     // empty for a bare path
    QString baza;
};

ListedDatabase splitConnectionString(const QString& connection);

// The databases of a list file, one per line; blank lines and lines starting with "#" are skipped.
// Nothing, with the system's reason in `error`, when the file cannot be read.
std::optional<std::vector<ListedDatabase>> readDatabaseList(const QString& fileName, QString& error);

// Exit codes ranked from the best outcome to the worst: 0 updated, 4 refused, 2 a script stopped,
// 3 cut short. The worse of two codes.
int worseExitCode(int a, int b);

// How a summary line names an outcome.
QString outcomeText(int exitCode);

} // namespace akt
