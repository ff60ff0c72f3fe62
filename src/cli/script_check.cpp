/*
 * Checks a script tree offline, the way each run would read it. checkScriptTree validates the
 * folder first. Then, for create mode and for each accepted update version, it collects the
 * matching scripts from that run's subfolders in order, and a single TreeCheck walks them. Each
 * file is loaded, its raw lines are scanned for bytes foreign to Windows-1250 and for UTF-8 text,
 * and it is then fed to one ScriptParser whose terminator carries over to the next file. report
 * counts every occurrence but prints an identical line only once across all runs; the summed
 * counts decide the exit code.
 */
#include "cli/script_check.h"

#include "run/script_folders.h"
#include "support/error_text.h"
#include "support/windows1250.h"
#include "update/catalogue/add_matching_scripts.h"
#include "update/catalogue/script_list.h"
#include "update/catalogue/string_object.h"
#include "update/executor/statement_route.h"
#include "update/parser/script_file.h"
#include "update/parser/script_parser.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>
#include <variant>

namespace akt {
namespace {

// One run to simulate: a label for the summary line, and the subfolders relative to the tree root
// in the order scripts are collected. An empty entry stands for the root itself.
struct CheckedRun {
    QString name;
    QStringList folders;
};

// Create mode comes first, then one update run per entry of kAcceptedVersions. A file shared by
// several runs is therefore parsed once per run that lists it.
std::vector<CheckedRun> checkedRuns() {
    std::vector<CheckedRun> runs{{QStringLiteral("tworzenie bazy"), createModeFolders()}};
    for (int version : kAcceptedVersions)
        runs.push_back({QStringLiteral("aktualizacja z wersji %1").arg(version), updateModeFolders(version)});
    return runs;
}

// Decodes from Windows-1250 and keeps the text up to the first CR or LF, cut to 80 characters.
// This way a long multi-line statement is quoted as one short line in a report.
QString firstLine(const std::string& text) {
    const QString decoded = fromWindows1250(QByteArray::fromStdString(text));
    return decoded.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).left(80);
}

// What the run logs for the error, with a hint where a habit from other tools is the likely cause.
QString parseErrorText(const ParseError& error) {
    QString text = QString::fromLatin1(error.errorText);
    if (error.text.empty())
        return text;
    text += QStringLiteral(": ") + firstLine(error.text);
    // rfind with position 0 tests whether the statement text starts with "--". Only then, and only
    // for the invalid-statement error, is the line comment hint added.
    if (error.errorText == std::string(ParseError::kInvalidStatement) && error.text.rfind("--", 0) == 0)
        text += QStringLiteral(" - komentarze liniowe (--) nie należą do języka skryptów, komentarz to /* */");
    return text;
}

// The first byte of a line that Windows-1250 has no character for, or a control byte other than a tab.
int foreignByte(std::string_view line) {
    // Returns the byte value, 0 to 255, so the report can print it in hex; -1 means the whole line
    // passed.
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 ||
            byte == 0x98)
            return byte;
    }
    return -1;
}

// A line that is valid UTF-8 with letters beyond ASCII was written in UTF-8: read as Windows-1250,
// "ą" becomes "Ä…".
bool looksLikeUtf8(std::string_view line) {
    bool beyondAscii = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x80)
            continue;
        // The lead bytes of two, three and four byte sequences; any other byte beyond ASCII is not UTF-8.
        const int following = byte >= 0xC2 && byte < 0xE0   ? 1
                              : byte >= 0xE0 && byte < 0xF0 ? 2
                              : byte >= 0xF0 && byte < 0xF5 ? 3
                                                            : -1;
        // A lead byte whose continuation bytes would run past the end means the line is not UTF-8.
        // Example: "ą" is C4 85. The lead C4 gives following 1, and 85 masked with C0 is 80, so it
        // is accepted as a continuation byte.
        if (following < 0 || i + following >= line.size())
            return false;
        for (int k = 1; k <= following; ++k)
            if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80)
                return false;
        // Skips the continuation bytes already checked; the loop's own increment then moves past
        // them.
        i += following;
        beyondAscii = true;
    }
    // A pure ASCII line gives false: it reads the same in either encoding, so it is no sign of
    // UTF-8.
    return beyondAscii;
}

// Holds the state shared across the files of one run: the parser, whose terminator persists
// between files, and counters reset by run. printed_ lives as long as the object, so a line
// printed in an earlier run is not printed again.
class TreeCheck {
public:
    TreeCheck(QString root, QTextStream& out) : root_(std::move(root)), out_(out) {}

    int run(const CheckedRun& checked);

private:
    void checkFile(const ScriptEntry& entry, const ScriptEntry* next);
    void checkBytes(const QString& path, const ScriptLines& lines);
    void checkStatements(const QString& path, ScriptLines lines);
    void report(const QString& path, std::size_t line, const QString& text);

    QString root_;
    QTextStream& out_;
    ScriptParser parser_;
    std::set<QString> printed_;
    int problems_ = 0;
    int statements_ = 0;
};

int TreeCheck::run(const CheckedRun& checked) {
    ScriptList list;
    for (const QString& sub : checked.folders)
        addMatchingScripts(list, sub.isEmpty() ? root_ : root_ + sub + QLatin1Char('/'));
    // A fresh parser per run, so a terminator left by the previous run's last file does not leak
    // into this run's first file.
    parser_ = ScriptParser();
    problems_ = 0;
    statements_ = 0;
    for (int i = 0; i < list.count(); ++i)
        checkFile(list.entry(i), i + 1 < list.count() ? &list.entry(i + 1) : nullptr);
    out_ << checked.name
         << QStringLiteral(": skrypty %1, instrukcje %2, problemy %3").arg(list.count()).arg(statements_).arg(problems_)
         << Qt::endl;
    // The count includes problems that were not printed because an earlier run had printed the
    // same line.
    return problems_;
}

void TreeCheck::checkFile(const ScriptEntry& entry, const ScriptEntry* next) {
    const QString path = entry.object()->str;
    // An entry with an empty shown name is reported, but the file is still loaded and checked.
    if (entry.displayText().isEmpty())
        report(path, 1, QStringLiteral("pusta nazwa na liście skryptów (plik nazwany \".SQL\")"));
    ScriptLines lines;
    try {
        lines = loadScriptFile(entry.object()->nativePath.toStdString());
    } catch (const std::exception& error) {
        report(path, 1, errorText(error));
        return;
    }
    checkBytes(path, lines);
    const std::size_t lineCount = lines.size();
    checkStatements(path, std::move(lines));
    if (next && parser_.terminator() != ";")
        report(path, lineCount == 0 ? 1 : lineCount,
               QStringLiteral("ostrzeżenie: plik kończy się z terminatorem \"%1\" zamiast \";\" - według niego "
                              "zostanie pocięty następny plik, %2")
                   .arg(fromWindows1250(QByteArray::fromStdString(parser_.terminator())), next->object()->str));
}

// Reported at the first line of each kind; a file written in another encoding has many.
void TreeCheck::checkBytes(const QString& path, const ScriptLines& lines) {
    bool foreignSeen = false;
    bool utf8Seen = false;
    // Stops scanning once both kinds have been reported, so a file written wholly in another
    // encoding yields at most two byte problems.
    for (std::size_t i = 0; i < lines.size() && !(foreignSeen && utf8Seen); ++i) {
        const std::string_view line = lines[i];
        if (const int byte = foreignByte(line); byte >= 0 && !foreignSeen) {
            foreignSeen = true;
            report(path, i + 1,
                   QStringLiteral("bajt 0x%1 nie jest znakiem tekstu Windows-1250").arg(byte, 2, 16, QLatin1Char('0')));
        }
        if (!utf8Seen && looksLikeUtf8(line)) {
            utf8Seen = true;
            report(path, i + 1, QStringLiteral("tekst w UTF-8, a skrypty są czytane jako Windows-1250"));
        }
    }
}

void TreeCheck::checkStatements(const QString& path, ScriptLines lines) {
    parser_.start(std::move(lines));
    for (;;) {
        ParseResult result = parser_.next();
        if (std::holds_alternative<End>(result))
            return;
        if (const ParseError* error = std::get_if<ParseError>(&result)) {
            // An unknown statement stops the file here, as it stops the run.
            report(path, error->lineIndex, parseErrorText(*error));
            continue; // the parser has stopped; End follows
        }
        const ScriptStatement& statement = std::get<ScriptStatement>(result);
        ++statements_;
        // A statement that parses but is routed to Refuse is counted, and reported with the same
        // invalid-statement wording. The loop goes on, because such a statement does not stop the
        // parser.
        if (routeOf(statement) == StatementRoute::Refuse)
            report(path, statement.lineIndex,
                   QString::fromLatin1(ParseError::kInvalidStatement) + QStringLiteral(": ") +
                       firstLine(statement.text) +
                       QStringLiteral(" - instrukcja niedozwolona w skrypcie aktualizacji"));
    }
}

// Every call is counted, but the line is printed only when this exact path, line and text has not
// been printed before by this object. The totals can therefore exceed the number of printed lines.
void TreeCheck::report(const QString& path, std::size_t line, const QString& text) {
    ++problems_;
    const QString entry = path + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + text;
    if (printed_.insert(entry).second)
        out_ << entry << Qt::endl;
}

} // namespace

int checkScriptTree(const QString& folder, QTextStream& out, QTextStream& errors) {
    const QFileInfo info(folder);
    // Requires a directory that is readable both as an entry and as a listing. Otherwise the
    // message goes to errors and the code is 3, before any run starts.
    if (!info.isDir() || !info.isReadable() || !QDir(folder).isReadable()) {
        errors << QStringLiteral("Nie można odczytać folderu skryptów: ") << folder << Qt::endl;
        return 3;
    }
    // A trailing slash is added once so that root_ + sub joins cleanly, while reported paths keep
    // the folder as the user gave it.
    TreeCheck check(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), out);
    int problems = 0;
    // One TreeCheck is shared by all runs, so duplicate lines print only once, while each run's
    // summary shows its own count.
    for (const CheckedRun& run : checkedRuns())
        problems += check.run(run);
    // Any problem in any run, warnings included, gives 2.
    return problems == 0 ? 0 : 2;
}

} // namespace akt
