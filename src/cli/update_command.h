#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace akt {

// An update without a person, as the command line asks for it:
//   --update [--dry-run] [--return-on-failure] [--continue-interrupted] [--report FILE] SERVER DATABASE [USER
//            [PASSWORD]]
//   --update-list FILE [--return-on-failure] [--continue-interrupted] [--report FILE] [USER [PASSWORD]]
// Options stand before the positional arguments, so a password may start with "--".
struct UpdateCommand {
    enum class Kind { One, List };
    Kind kind = Kind::One;
    bool dryRun = false;          // --update only
    bool returnOnFailure = false; // after a failed update, restore this run's backup without asking
    QString reportFile;           // empty: no report
    QString serwer;               // --update
    QString baza;                 // --update
    QString listFile;             // --update-list
    QString user;
    QString pass;
    // go on where the last recorded run on the database did not end (it was killed); refused otherwise
    bool continueInterrupted = false;
};

// A variable of the environment by name; empty when it is not set.
using Environment = std::function<QString(const char* name)>;
QString processEnvironment(const char* name);

// Whether the arguments (without the program name) ask for one of these commands: nothing when they
// do not; otherwise the command, or, when they are malformed, nothing and `error` saying what is wrong.
// USER and PASSWORD may be left out at the end or given as "-": they then come from ISC_USER and
// ISC_PASSWORD of `environment`, and one missing there too is an error.
std::optional<UpdateCommand> parseUpdateCommand(const QStringList& arguments, QString& error,
                                                const Environment& environment = processEnvironment);

// Whether the arguments start with --update or --update-list.
bool isUpdateCommand(const QStringList& arguments);

} // namespace akt
