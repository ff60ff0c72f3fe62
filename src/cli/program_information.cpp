/*
 * Supplies the text for the two informational arguments: a fixed Polish usage description, and a
 * version line built from the AKT_VERSION macro. programInformation compares the whole argument
 * list, so a flag counts only when it is the sole argument. Anything else yields nothing and
 * leaves the caller to start the program as usual.
 */
#include "cli/program_information.h"

namespace akt {
namespace {

// Returns one literal joined at compile time from adjacent string pieces. It covers the positional
// window mode, the exit codes 0 to 4, the history and state folders, and the --update,
// --update-list, --check, --help and --version forms. Nothing here builds it from the parsers or
// the exit code tables, so a change to options or codes elsewhere has to be copied into this text
// by hand.
QString helpText() {
    return QStringLiteral(
        "Użycie: aktualizacja SERWER BAZA UŻYTKOWNIK HASŁO TRYB [FOLDER]\n"
        "\n"
        "  SERWER      serwer Firebird; puste: plik bazy otwierany bezpośrednio\n"
        "  BAZA        ścieżka pliku bazy, tak jak widzi ją serwer\n"
        "  UŻYTKOWNIK  nazwa użytkownika bazy\n"
        "  HASŁO       hasło\n"
        "  TRYB        T (lub t): utworzenie nowej bazy; cokolwiek innego: aktualizacja istniejącej\n"
        "  FOLDER      dodatkowy folder skryptów, tylko przy tworzeniu (zakończ go znakiem /)\n"
        "\n"
        "Tworzenie bazy rusza samo pół sekundy po pokazaniu okna i wykonuje skrypty *.SQL z folderów\n"
        "DBSRC/, DBSRC/0/, DBSRC/5/, DBSRC/ADR/ obok programu oraz z folderu FOLDER. Bez ekranu\n"
        "działa bez okna: wiersze dziennika idą na standardowe wyjście, komunikaty na standardowe\n"
        "wyjście błędów.\n"
        "Aktualizacja: wybór pliku bazy przyciskiem ... pokazuje skrypty dla wersji bazy\n"
        "(DBSRC/1/ albo DBSRC/3/, DBSRC/5/, potem DBSRC/ADR/ i DBSRC/); Start wykonuje kopię\n"
        "bezpieczeństwa programem gbak, odtwarza ją w miejsce bazy i wykonuje skrypty.\n"
        "Przebieg zapisuje się w pliku log.txt obok programu.\n"
        "\n"
        "Kod wyjścia:\n"
        "  0  wszystkie skrypty wykonane do końca albo nie było przebiegu\n"
        "  1  nie można załadować biblioteki klienta Firebird\n"
        "  2  skrypt zatrzymany wcześniej (błędna instrukcja) albo odrzucone końcowe zatwierdzenie\n"
        "  3  przebieg przerwany: dane logowania, utworzenie lub połączenie z bazą, kopia lub\n"
        "     odtworzenie, baza używana przez inne połączenia, nieoczekiwany błąd, żądanie zakończenia\n"
        "     programu; aktualizacja w oknie bez ekranu\n"
        "  4  (--update, --update-list) wersji bazy nie można aktualizować; nic nie zmieniono\n"
        "\n"
        "Każdy przebieg zapisuje też swój dziennik w folderze historia/ obok programu jako\n"
        "RRRRMMDD_GGMMSS_<nazwa pliku bazy>.txt. Gdy użytkownik nie może zapisywać w folderze\n"
        "programu, kopie bezpieczeństwa, log.txt i historia/ trafiają do jego folderu stanu:\n"
        "$XDG_STATE_HOME/aktualizacja, a bez tej zmiennej ~/.local/state/aktualizacja (w Windows\n"
        "%LOCALAPPDATA%\\aktualizacja); pierwszy wiersz dziennika przebiegu mówi wtedy, gdzie są.\n"
        "\n"
        "aktualizacja --update [--dry-run] [--return-on-failure] [--continue-interrupted] [--report PLIK]\n"
        "             SERWER BAZA [UŻYTKOWNIK [HASŁO]]\n"
        "    aktualizacja jednej bazy bez okna i bez ekranu, krok po kroku jak wybór pliku i Start w oknie;\n"
        "    dziennik na standardowe wyjście i do log.txt, komunikaty na standardowe wyjście błędów.\n"
        "    --dry-run            tylko sprawdzenie: wersja, skrypty, inne połączenia, potrzebne miejsce;\n"
        "                         bez kopii i bez zmian; kod 0, 3 albo 4\n"
        "    --return-on-failure  po nieudanej aktualizacji odtworzenie kopii tego przebiegu bez pytania\n"
        "    --continue-interrupted  aktualizacja także wtedy, gdy poprzedni przebieg tej bazy przerwano\n"
        "                         (bez tej opcji: odmowa, kod 3)\n"
        "    --report PLIK        fakty przebiegu w pliku JSON: database, server, versionBefore, backup,\n"
        "                         returnedToBackup, exitCode, seconds, scripts (name, file, status,\n"
        "                         statements, line, error)\n"
        "aktualizacja --update-list PLIK [--return-on-failure] [--continue-interrupted] [--report PLIK]\n"
        "             [UŻYTKOWNIK [HASŁO]]\n"
        "    kolejno każda baza z pliku (wiersz: host:ścieżka, host/port:ścieżka albo sama ścieżka;\n"
        "    puste wiersze i wiersze od # pominięte); na końcu wiersz podsumowania dla każdej bazy;\n"
        "    kod najgorszego wyniku (od najlepszego: 0, 4, 2, 3); raport: tablica raportów baz\n"
        "Pominięte albo podane jako - UŻYTKOWNIK i HASŁO są brane ze zmiennych ISC_USER i ISC_PASSWORD,\n"
        "jak w narzędziach Firebirda (hasło nie trafia wtedy na listę procesów); gdy nie ma ich i tam: kod 3.\n"
        "aktualizacja --check [FOLDER]  sprawdzenie drzewa skryptów bez bazy danych (domyślnie DBSRC obok\n"
        "                               programu): problemy jako ścieżka:wiersz: opis; kod 0, 2 albo 3\n"
        "aktualizacja --help            ten opis\n"
        "aktualizacja --version         wersja programu\n");
}

} // namespace

// Compares whole lists, not just the first element. {"--help"} matches, while {"--help", "x"} or
// {"--version", "--help"} give nullopt, so any extra argument falls through to the usual start.
std::optional<QString> programInformation(const QStringList& arguments) {
    // Exact, case-sensitive match. "-h", "--HELP" and "help" are not recognised here and go on to
    // the normal command line handling.
    if (arguments == QStringList{QStringLiteral("--help")})
        return helpText();
    // AKT_VERSION must expand to a string literal, since QStringLiteral accepts only literals. The
    // line ends with a newline so the caller can write it as it is.
    if (arguments == QStringList{QStringLiteral("--version")})
        return QStringLiteral("aktualizacja %1\n").arg(QStringLiteral(AKT_VERSION));
    // nullopt is the only signal to carry on. The caller must not print anything or exit in that
    // case.
    return std::nullopt;
}

} // namespace akt
