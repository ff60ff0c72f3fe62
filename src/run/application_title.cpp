/*
 * Makes the dialog caption from the executable's name; ownApplicationTitle applies
 * applicationTitle to the running program's file name.
 */
#include "run/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace akt {

QString applicationTitle(const QString& executableFileName) {
    const QString name = executableFileName.section(QLatin1Char('.'), 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString ownApplicationTitle() {
    return applicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

} // namespace akt
