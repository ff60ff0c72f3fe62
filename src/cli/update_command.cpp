#include "cli/update_command.h"

#include "run/command_line.h"

namespace akt {
namespace {

const QString kOne = QStringLiteral("--update");
const QString kList = QStringLiteral("--update-list");

// Takes the options at the front of `rest`; false with `error` set at one that is not known or lacks
// its value, or that does not belong to the command.
bool takeOptions(QStringList& rest, UpdateCommand& command, QString& error) {
    while (!rest.isEmpty() && rest.first().startsWith(QStringLiteral("--"))) {
        const QString option = rest.takeFirst();
        if (option == QStringLiteral("--dry-run") && command.kind == UpdateCommand::Kind::One) {
            command.dryRun = true;
        } else if (option == QStringLiteral("--return-on-failure")) {
            command.returnOnFailure = true;
        } else if (option == QStringLiteral("--continue-interrupted")) {
            command.continueInterrupted = true;
        } else if (option == QStringLiteral("--report") && !rest.isEmpty()) {
            command.reportFile = rest.takeFirst();
        } else {
            error = QStringLiteral("Nieznana lub niepełna opcja: ") + option;
            return false;
        }
    }
    return true;
}

// The next argument, or for "-" or none the environment's; an empty or missing one is an error.
bool credential(QStringList& rest, const char* variable, const QString& missing, const Environment& environment,
                QString& value, QString& error) {
    const QString given = rest.isEmpty() ? QStringLiteral("-") : rest.takeFirst();
    value = given == QStringLiteral("-") ? environment(variable) : given;
    if (given != QStringLiteral("-") || !value.isEmpty())
        return true;
    error = missing + QStringLiteral(" w wierszu poleceń albo w zmiennej środowiska ") + QString::fromLatin1(variable);
    return false;
}

} // namespace

QString processEnvironment(const char* name) {
    return qEnvironmentVariable(name);
}

bool isUpdateCommand(const QStringList& arguments) {
    return !arguments.isEmpty() && (arguments.first() == kOne || arguments.first() == kList);
}

std::optional<UpdateCommand> parseUpdateCommand(const QStringList& arguments, QString& error,
                                                const Environment& environment) {
    error.clear();
    if (!isUpdateCommand(arguments))
        return std::nullopt;
    UpdateCommand command;
    QStringList rest = arguments.mid(1);
    if (arguments.first() == kList) {
        command.kind = UpdateCommand::Kind::List;
        if (rest.isEmpty()) {
            error = QStringLiteral("Brak pliku z listą baz danych");
            return std::nullopt;
        }
        command.listFile = rest.takeFirst();
    }
    if (!takeOptions(rest, command, error))
        return std::nullopt;
    const int positional = command.kind == UpdateCommand::Kind::One ? 4 : 2;
    // The user and the password may be left out, or given as "-": they then come from ISC_USER and
    // ISC_PASSWORD, as Firebird's own tools take them, and stay out of the process list.
    if (rest.size() > positional || rest.size() < positional - 2) {
        error = QStringLiteral("Oczekiwano %1 argumentów po opcjach, podano %2").arg(positional).arg(rest.size());
        return std::nullopt;
    }
    if (command.kind == UpdateCommand::Kind::One) {
        // Read as the window reads the same arguments.
        command.serwer = trimBlanks(rest.takeFirst());
        command.baza = rest.takeFirst();
    }
    if (!credential(rest, "ISC_USER", QStringLiteral("Brak nazwy użytkownika: podaj ją"), environment, command.user,
                    error) ||
        !credential(rest, "ISC_PASSWORD", QStringLiteral("Brak hasła: podaj je"), environment, command.pass, error))
        return std::nullopt;
    return command;
}

} // namespace akt
