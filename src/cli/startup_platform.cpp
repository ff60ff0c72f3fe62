/*
 * Picks the startup platform from the environment and the command line before the application
 * object exists. If any of QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY is set non-empty, there is
 * a display. Otherwise create mode runs offscreen and update mode cannot start; noDisplayText
 * gives that message in Polish and English.
 */
#include "cli/startup_platform.h"

#include "run/command_line.h"

namespace akt {

StartupPlatform chooseStartupPlatform(const QStringList& arguments, QByteArray (*environment)(const char*)) {
    if (!environment("QT_QPA_PLATFORM").isEmpty() || !environment("DISPLAY").isEmpty() ||
        !environment("WAYLAND_DISPLAY").isEmpty())
        return StartupPlatform::Display;
    return parseCommandLine(arguments).createMode ? StartupPlatform::Offscreen : StartupPlatform::NoDisplay;
}

QString noDisplayText() {
    return QStringLiteral(
        "aktualizacja: brak ekranu - aktualizacja wymaga wyboru pliku bazy w oknie programu; bez ekranu "
        "działa tylko tworzenie bazy (piąty argument T).\n"
        "aktualizacja: no display - update mode needs its window to pick the database; without a "
        "display only create mode (fifth argument T) runs.");
}

} // namespace akt
