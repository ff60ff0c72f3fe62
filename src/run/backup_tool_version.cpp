#include "run/backup_tool_version.h"

#include <QRegularExpression>

#include <array>

namespace akt {

namespace {

struct Release {
    EngineVersion engine;
    OdsVersion ods;   // the newest its engine opens
    const char* name; // as the refusal names it
};

// Firebird 2.5 reads up to 11.2; from 3 on each release reads its own structure only (5 also 13.0).
constexpr std::array<Release, 4> kReleases{{
    {{2, 5}, {11, 2}, "2.5"},
    {{3, 0}, {12, 0}, "3"},
    {{4, 0}, {13, 0}, "4"},
    {{5, 0}, {13, 1}, "5"},
}};

// The release that wrote a structure: the oldest whose engine opens it. A structure newer than every
// release known here is named after its major version, which has moved by one with each release since 12.
QString releaseNameOf(OdsVersion ods) {
    for (const Release& release : kReleases)
        if (!(release.ods < ods))
            return QString::fromLatin1(release.name);
    return QString::number(ods.major - 8);
}

} // namespace

std::optional<EngineVersion> backupToolVersionIn(const QByteArray& answer) {
    static const QRegularExpression release(QStringLiteral(R"(Firebird\s+(\d+)\.(\d+))"));
    const QRegularExpressionMatch match = release.match(QString::fromLatin1(answer));
    if (!match.hasMatch())
        return std::nullopt;
    return EngineVersion{match.captured(1).toInt(), match.captured(2).toInt()};
}

std::optional<EngineVersion> backupToolVersion(ProgramRunner& runner, const QString& tool) {
    return backupToolVersionIn(runner.answerOf(tool, {QStringLiteral("-z")}));
}

std::optional<OdsVersion> newestOdsOf(EngineVersion engine) {
    std::optional<OdsVersion> newest;
    for (const Release& release : kReleases) {
        const bool notNewer = release.engine.major < engine.major ||
                              (release.engine.major == engine.major && release.engine.minor <= engine.minor);
        if (notNewer)
            newest = release.ods;
    }
    const Release& last = kReleases.back();
    if (engine.major > last.engine.major)
        return std::nullopt;
    return newest;
}

QString odsRefusal(OdsVersion database, EngineVersion release) {
    const std::optional<OdsVersion> newest = newestOdsOf(release);
    if (!newest || !(*newest < database))
        return {};
    const QString needed = releaseNameOf(database);
    return QStringLiteral("Baza danych ma format ODS %1.%2 (Firebird %3); gbak w wersji %4.%5 nie wykona jej kopii. "
                          "Umieść gbak z Firebird %3 w folderze programu.")
        .arg(database.major)
        .arg(database.minor)
        .arg(needed)
        .arg(release.major)
        .arg(release.minor);
}

} // namespace akt
