#pragma once

#include "support/program_runner.h"
#include "update/database/ods_version.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace akt {

// Whether the gbak an update will run can read the database at all. gbak opens the file with the engine
// it was built with, and an engine refuses a newer on-disk structure than its own: a Firebird 3 gbak
// cannot back up a database a Firebird 4 server has made. Asking first turns gbak's bare failure into
// a refusal that says what to do, before anything is backed up or changed.

// A Firebird release, as gbak -z names it ("Firebird 3.0").
struct EngineVersion {
    int major = 0;
    int minor = 0;
};

// The release in gbak -z's answer ("gbak:gbak version LI-V3.0.11.33637 Firebird 3.0"); nothing when the
// text names none.
std::optional<EngineVersion> backupToolVersionIn(const QByteArray& answer);

// The release of the gbak at `tool`, asked with -z; nothing when it cannot be run or gives no release.
std::optional<EngineVersion> backupToolVersion(ProgramRunner& runner, const QString& tool);

// The newest on-disk structure a release's engine opens; nothing for a release newer than this program
// knows, which is then trusted to read what the older ones wrote.
std::optional<OdsVersion> newestOdsOf(EngineVersion release);

// The text that refuses the update, or an empty text when the gbak of `release` reads `database`.
QString odsRefusal(OdsVersion database, EngineVersion release);

} // namespace akt
