/*
 * Builds the ordered folder lists for create and update runs and checks a version against
 * kAcceptedVersions.
 */
#include "run/script_folders.h"

#include <algorithm>

namespace akt {

QStringList createModeFolders() {
    return {QString(), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("ADR")};
}

bool acceptedVersion(int version) {
    // Any version outside 1, 3 and 5 gives false.
    return std::find(kAcceptedVersions.begin(), kAcceptedVersions.end(), version) != kAcceptedVersions.end();
}

QStringList updateModeFolders(int version) {
    return {QString::number(version), QStringLiteral("ADR"), QString()};
}

} // namespace akt
