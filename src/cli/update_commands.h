#pragma once

#include <QString>
#include <QStringList>

namespace akt {

// --update and --update-list: parse the arguments (without the program name), load the client
// library, update without a window and write the report. Needs a QCoreApplication. Returns the exit
// code: 1 when the client library cannot be loaded, 3 for arguments it cannot use; otherwise as
// HeadlessUpdater::update says, for a list the worst of its databases'.
int runUpdateCommand(const QStringList& arguments, const QString& programFolder);

} // namespace akt
