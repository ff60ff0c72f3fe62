/*
 * Starts a child with no input and merged output, keeps only the newest part of that output, and
 * ends the child gently, then by force.
 */
#include "support/child_process.h"

#include "support/program_path.h"
#include "support/program_runner.h"

namespace akt {

void keepTail(QByteArray& kept, const QByteArray& more, int limit) {
    kept += more;
    // Trimming from the front keeps the newest bytes: 10 kept plus 5 more with limit 12 drops the
    // first 3.
    if (kept.size() > limit)
        kept.remove(0, kept.size() - limit);
}

bool startWithoutInput(QProcess& process, const QString& file, const QStringList& arguments, int timeoutMs) {
    process.setProgram(resolveProgram(file));
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    return process.waitForStarted(timeoutMs);
}

void endChild(QProcess& process) {
    process.terminate();
    // kill follows only when terminate was not honoured within kEndGraceMs.
    if (!process.waitForFinished(QProcessRunner::kEndGraceMs)) {
        process.kill();
        process.waitForFinished(-1);
    }
}

} // namespace akt
