/*
 * Implements the run's view for commands that update without a window. appendLog prints each line
 * to standard output and also keeps it in lines_, and saveLog writes all of lines_ to a file.
 * Every message goes to standard error as "caption: text". askYesNo never waits for input: it
 * answers from the Answers fixed at construction and prints the question together with that
 * answer.
 */
#include "cli/console_view.h"

#include "run/application_title.h"
#include "run/log_lines.h"

#include <QCoreApplication>

#include <utility>

namespace akt {

ConsoleView::ConsoleView(QTextStream& out, QTextStream& errors, QString databaseToPick, Answers answers)
    : out_(out), errors_(errors), databaseToPick_(std::move(databaseToPick)), answers_(answers) {}

// LogLines::split breaks one appended text into several lines, and each piece is printed and kept
// separately.
void ConsoleView::appendLog(const QString& text) {
    for (const QString& line : LogLines::split(text)) {
        lines_ << line;
        out_ << line << Qt::endl;
    }
}

void ConsoleView::plainMessage(const QString& text) {
    message(ownApplicationTitle(), text);
}

void ConsoleView::noticeDialog(const QString& text) {
    message(ownApplicationTitle(), text);
}

void ConsoleView::errorDialog(const QString& text) {
    message(QStringLiteral("Error"), text);
}

void ConsoleView::warningBox(const QString& text) {
    message(QStringLiteral("Błąd"), text);
}

void ConsoleView::exceptionBox(const QString& text) {
    message(QStringLiteral("Informacja"), text);
}

void ConsoleView::pump() {
    QCoreApplication::processEvents();
}

// clearLog does nothing, so the saved file holds every line since the view was built.
void ConsoleView::saveLog(const QString& fileName) const {
    LogLines log;
    log.clear();
    for (const QString& line : lines_)
        log.append(line);
    log.save(fileName);
}

// The answer is Yes only for ReturnToBackup or GoOnAfterUnfinishedRun, and only when that answer
// was set true. Every other question gets No, shown as " (nie)".
bool ConsoleView::askYesNo(const QString& text, Question about) {
    const bool yes = (about == Question::ReturnToBackup && answers_.returnToBackup) ||
                     (about == Question::GoOnAfterUnfinishedRun && answers_.goOnAfterUnfinishedRun);
    errors_ << ownApplicationTitle() << ": " << text << (yes ? " (tak)" : " (nie)") << Qt::endl;
    return yes;
}

void ConsoleView::message(const QString& caption, const QString& text) {
    errors_ << caption << ": " << text << Qt::endl;
}

} // namespace akt
