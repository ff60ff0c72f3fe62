#pragma once

#include "tests/common/case_name.h"
#include "tests/common/firebird_test_support.h"

#include <QDir>
#include <QString>

namespace akt::test {

// Where a test's database lives: opened by the engine inside the test program, or on one of the test
// servers (see firebird_test_support.h).
struct Target : NamedCase {
    QString server; // empty: embedded
    int port = 0;   // the server's port; 0 for embedded
    bool inFirebird4Root = false;
};

inline const Target kEmbedded{"Embedded", ""};
inline const Target kServer{"Server", "127.0.0.1", kFirebird3Port};
inline const Target kFirebird4{"Firebird4", "127.0.0.1/3051", kFirebird4Port, true};

// A folder of this machine where the target's engine can open files by the same path: the folder shared
// with the Firebird 4 root for that server (while it is there; its tests are skipped otherwise), the
// temporary folder for the others.
inline QString localFolderOf(const Target& target) {
    if (target.inFirebird4Root && QDir(firebird4SharedFolder()).exists())
        return firebird4SharedFolder();
    return QDir::tempPath();
}

// The path the target's engine knows a file of this machine by: the same in the shared folder, without the
// root's part below the root.
inline QString enginePath(const Target& target, const QString& localPath) {
    if (target.inFirebird4Root && localPath.startsWith(firebird4Root() + QLatin1Char('/')))
        return localPath.mid(firebird4Root().size());
    return localPath;
}

// For SetUp and test bodies: leaves the function when the target's server is missing.
#define AKT_REQUIRE_TARGET(target)                                                                                     \
    do {                                                                                                               \
        if ((target).port != 0 && !::akt::test::requireTestServer((target).port))                                      \
            return;                                                                                                    \
    } while (false)

} // namespace akt::test
