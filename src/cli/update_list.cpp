/*
 * Splits the lines of an --update-list file into connection, host and path, and ranks and names
 * exit codes for the summary. readDatabaseList keeps the trimmed non-blank lines that do not start
 * with #. worseExitCode folds the per-database codes into the list's single result.
 */
#include "cli/update_list.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <array>

namespace akt {

ListedDatabase splitConnectionString(const QString& connection) {
    const QString text = connection.trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // "C:\..." or "C:/...": a drive letter. A path may hold a colon further on, never a host before it.
    const bool host =
        colon > 1 && !text.left(colon).contains(QLatin1Char('\\')) && !text.left(colon).startsWith(QLatin1Char('/'));
    if (!host)
        return {text, QString(), text};
    return {text, text.left(colon), text.mid(colon + 1)};
}

std::optional<std::vector<ListedDatabase>> readDatabaseList(const QString& fileName, QString& error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = file.errorString();
        return std::nullopt;
    }
    std::vector<ListedDatabase> databases;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            databases.push_back(splitConnectionString(line));
    }
    return databases;
}

int worseExitCode(int a, int b) {
    static constexpr std::array<int, 4> kBestFirst = {0, 4, 2, 3};
    const auto rank = [](int code) {
        const auto* at = std::find(kBestFirst.begin(), kBestFirst.end(), code);
        // A code outside the table (1, a missing library) is worse than any of them.
        return at == kBestFirst.end() ? static_cast<int>(kBestFirst.size()) : static_cast<int>(at - kBestFirst.begin());
    };
    // Ties keep a. For example, a=2 and b=4 rank 2 against 1, giving 2. Any code outside the table
    // ranks 4 and wins over all of them.
    return rank(a) >= rank(b) ? a : b;
}

QString outcomeText(int exitCode) {
    switch (exitCode) {
    case 0:
        return QStringLiteral("zaktualizowana");
    case 4:
        return QStringLiteral("wersja nie do aktualizacji");
    case 2:
        return QStringLiteral("skrypt zatrzymany");
    default:
        return QStringLiteral("przerwana");
    }
}

} // namespace akt
