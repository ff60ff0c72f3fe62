#include "support/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace akt {

QString programFolder() {
    // Without an application object Qt cannot tell where the executable is; an empty answer keeps
    // callers from writing into the root folder instead.
    if (!QCoreApplication::instance())
        return {};
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

QString whyNoFilesIn(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("aktualizacja-XXXXXX.tmp"));
    return probe.open() ? QString() : probe.errorString();
}

namespace {

bool takesFiles(const QString& folder) {
    return whyNoFilesIn(folder).isEmpty();
}

QString stateFolder() {
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
#endif
    if (base.isEmpty())
        return QString();
    return QDir::toNativeSeparators(base + QStringLiteral("/aktualizacja")) + QDir::separator();
}

} // namespace

QString filesFolderFor(const QString& programFolder) {
    if (programFolder.isEmpty() || takesFiles(programFolder))
        return programFolder;
    const QString own = stateFolder();
    if (own.isEmpty())
        return programFolder;
    // The backups hold the whole database: a folder made here is its user's alone.
    if (!QDir(own).exists() &&
        (!QDir().mkpath(own) || !QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
        return programFolder;
    return takesFiles(own) ? own : programFolder;
}

QString filesFolder() {
    return filesFolderFor(programFolder());
}

} // namespace akt
