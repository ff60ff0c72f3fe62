// Before the backup: can the gbak that will run read the picked database at all?
#include "run/aktualizacja_unit.h"

#include "run/backup_tool_version.h"

namespace akt {

// An older gbak fails on a newer database with a bare exit code; asked first, the refusal says which gbak
// is needed, and nothing has been backed up or changed. When either version is unknown the run goes on.
bool TFRM_aktualizacja::backupToolCannotRead(const QString& backupTool) {
    if (!pickedOds_)
        return false;
    const std::optional<EngineVersion> release = backupToolVersion(*runner_, backupTool);
    if (!release)
        return false;
    const QString refusal = odsRefusal(*pickedOds_, *release);
    if (refusal.isEmpty())
        return false;
    refuseBackup(refusal);
    return true;
}

} // namespace akt
