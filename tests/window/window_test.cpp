/*
 * Drives a real MainWindow, wired to the TFRM_aktualizacja form through setEvents, with one
 * QApplication shared by every test in the program. Each test starts from the window as FormCreate
 * leaves it, already shown and with its pending events processed. The tests check where the
 * controls sit and their tab order, how the layout grows, the starting states, how the ScriptList
 * model is mirrored into the list widget, the log box and the saved log, and which keys reach
 * which handler. The key tests swap in a recording MainWindowEvents for that. The rest cover
 * progress painting, the file dialog, questions without a display and closing. Parameterized
 * suites print and name each case by its name field.
 */
#include "run/aktualizacja_unit.h"
#include "run/main_window_events.h"
#include "tests/common/application_environment.h"
#include "tests/common/firebird_test_support.h"
#include "window/main_window.h"
#include "window/polish_qt_texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <ostream>
#include <string>

namespace akt {
namespace {

// One application object for the whole test program; Google Test takes ownership of it.
const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test::ApplicationEnvironment<QApplication>("aktualizacja"));

// The window under test and its form; window is declared first because the form is constructed
// from it and members are built in declaration order.
class WindowTest : public testing::Test {
protected:
    // The handler is attached before FormCreate runs. Events are processed after show so that the
    // layout and visibility the tests read have already been applied.
    void SetUp() override {
        window.setEvents(&form);
        form.FormCreate();
        window.show();
        QCoreApplication::processEvents();
    }

    // Finds a descendant at any depth with exactly this object name and type; a missing or
    // differently typed control records a failure naming it and yields nullptr.
    template <typename Control> Control* control(const char* name) {
        auto* found = window.findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    MainWindow window;
    // Built from the window, the application folder with a trailing slash, an empty third argument
    // and the test client library.
    TFRM_aktualizacja form{window, QCoreApplication::applicationDirPath() + "/", {}, test::testClientLibrary()};
};

// The window keeps a bare title bar with no system menu and no minimize, maximize or close boxes.
// Its maximum exceeds its minimum, so it opens at its smallest size yet can be enlarged.
TEST_F(WindowTest, HasItsCaptionSizeAndTitleBarWithoutBoxes) {
    EXPECT_EQ(window.windowTitle(), "Vostrelink Wendaphor");
    EXPECT_EQ(window.size(), QSize(555, 428));
    EXPECT_EQ(window.minimumSize(), QSize(555, 428));
    EXPECT_GT(window.maximumWidth(), 555);
    EXPECT_GT(window.maximumHeight(), 428);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(WindowTest, ControlsSitAtTheirPlacesInTabOrder) {
    struct Place {
        const char* name;
        QRect geometry;
    };
    // Geometries are relative to each control's parent, which is why the ellipsis button, a child
    // of the path box, has a small y.
    const Place places[] = {
        {"cxcbMakeDatabase", {8, 5, 252, 17}},
        {"cxtxtNowaBaza", {75, 30, 473, 21}},
        // Inside the path box, at its right end; the keyboard reaches it right after the box.
        {"cxtxtNowaBazaButton", {452, 2, 19, 17}},
        {"lstscripts", {8, 73, 541, 65}},
        {"memo", {8, 160, 541, 193}},
        {"cxprgrsbr", {7, 356, 541, 21}},
        {"btnAktualizuj", {9, 384, 113, 33}},
        {"btnzakoncz", {433, 384, 113, 33}},
    };
    QStringList names;
    for (const Place& place : places) {
        names.append(place.name);
        QWidget* widget = control<QWidget>(place.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), place.geometry) << place.name;
    }
    // The focus chain also holds the controls' inner parts (scroll bars, the ellipsis button).
    QStringList chain;
    // Walks the focus chain from the window round to the window again, keeping only the named
    // controls, so their order must match the table's order.
    for (QWidget* widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if (names.contains(widget->objectName()))
            chain.append(widget->objectName());
    }
    EXPECT_EQ(chain, names);
    // Only visible labels count, with their positions, sorted so that findChildren order does not
    // matter; the hidden time label is therefore left out here.
    QStringList labels;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible())
            labels.append(label->text() + QString(" %1,%2").arg(label->x()).arg(label->y()));
    labels.sort();
    EXPECT_EQ(labels,
              QStringList({"Baza danych: 8,33", "Lista operacji do wykonania 8,57", "Przebieg wykonania... 8,144"}));
}

// Beyond its smallest size the window gives a third of the extra height to the list and the rest to the log
// box; the extra width goes to every control that spans the window.
TEST_F(WindowTest, AnEnlargedWindowGivesTheExtraRoomToTheListAndTheLogBox) {
    // Worked numbers: of 240 extra pixels of height the list gets 80 (65 to 145) and the log box
    // 160 (193 to 353). Everything below the list moves down by 80 or 240, for example the box's y
    // from 160 to 240 and the buttons' from 384 to 624. The 300 extra pixels of width go to the
    // path box (473 to 773), the list, the box and the bar (541 to 841), and they shift the
    // ellipsis and close buttons right by 300.
    window.resize(555 + 300, 428 + 240);
    QCoreApplication::processEvents();
    struct Place {
        const char* name;
        QRect geometry;
    };
    const Place places[] = {
        {"cxcbMakeDatabase", {8, 5, 252, 17}},
        {"cxtxtNowaBaza", {75, 30, 773, 21}},
        {"cxtxtNowaBazaButton", {752, 2, 19, 17}},
        {"lstscripts", {8, 73, 841, 145}},
        {"memo", {8, 240, 841, 353}},
        {"cxprgrsbr", {7, 596, 841, 21}},
        {"btnAktualizuj", {9, 624, 113, 33}},
        {"btnzakoncz", {733, 624, 113, 33}},
    };
    for (const Place& place : places) {
        const QWidget* widget = control<QWidget>(place.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), place.geometry) << place.name;
    }
    // Two columns of half the list's width: a name as wide as 400 pixels shows in full.
    const auto* list = control<QListWidget>("lstscripts");
    // The grid cell is half the list's width inside its frame: (841 minus both frames) divided by
    // 2.
    EXPECT_EQ(list->gridSize().width(), (841 - 2 * list->frameWidth()) / 2);
    EXPECT_EQ(list->textElideMode(), Qt::ElideRight);

    // Shrinking back to the smallest size restores the original geometry, so the extra room is not
    // kept.
    window.resize(555, 428);
    QCoreApplication::processEvents();
    EXPECT_EQ(control<QWidget>("memo")->geometry(), QRect(8, 160, 541, 193));
}

// Before any database is loaded, the mode box is disabled and unchecked and Start is disabled. The
// path box is read-only and shows a fixed prompt on a fixed light-blue base.
TEST_F(WindowTest, StartsInUpdateModeWithStartDisabled) {
    const auto* mode = control<QCheckBox>("cxcbMakeDatabase");
    EXPECT_EQ(mode->text(), "Utwórz nową bazę danych / aktualizuj istniejącą");
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_FALSE(mode->isChecked());

    const auto* path = control<QLineEdit>("cxtxtNowaBaza");
    EXPECT_EQ(path->text(), ">>> Wczytaj plik bazy <<<");
    EXPECT_TRUE(path->isEnabled());
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_EQ(path->palette().color(QPalette::Base), QColor(166, 202, 240));
    EXPECT_TRUE(control<QToolButton>("cxtxtNowaBazaButton")->isEnabled());

    EXPECT_EQ(control<QListWidget>("lstscripts")->count(), 0);
    const auto* memo = control<QPlainTextEdit>("memo");
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(control<QProgressBar>("cxprgrsbr")->text(), "0 %");

    const auto* start = control<QPushButton>("btnAktualizuj");
    EXPECT_EQ(start->text(), "&Start");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->iconSize(), QSize(24, 24));
    const auto* close = control<QPushButton>("btnzakoncz");
    EXPECT_EQ(close->text(), "&Zamknij");
    EXPECT_TRUE(close->isEnabled());
    EXPECT_FALSE(window.timerEnabled());
}

// Entries appended as B then A show as A then B, so the shown order follows the text and not the
// order of appending.
TEST_F(WindowTest, ListMirrorsTheModelAndClicksDoNotToggleMarks) {
    ScriptList& scripts = window.scriptList();
    for (const char* text : {"B", "A"}) {
        ScriptEntry& entry = scripts.append();
        scripts.setDisplayText(entry, text);
    }
    scripts.setChecked(scripts.entry(1), true);

    auto* list = control<QListWidget>("lstscripts");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "A");
    EXPECT_EQ(list->item(1)->text(), "B");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    // No item is user-checkable and editing is off, so a click cannot change a mark; only the
    // model sets it.
    EXPECT_FALSE(list->item(0)->flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The statement is over a million characters. The box shows only LogLines::shownInBox of it,
// keeping its whole text below twice kShownLength, while the saved file holds the statement in
// full. The file uses CRLF line ends, starting with the opening empty line.
TEST_F(WindowTest, LogBoxShowsABoundedPieceOfALongTextWhileTheSavedLogKeepsItAll) {
    const QString statement = "INSERT INTO T VALUES ('" + QString(1 << 20, 'x') + "')";
    window.appendLog(QStringLiteral("Niepodzenie linia:1"));
    window.appendLog(statement);
    window.setLogRed();

    // No run has cleared the box yet: its opening empty line stays above.
    const QString shown = control<QPlainTextEdit>("memo")->toPlainText();
    EXPECT_EQ(shown, "\nNiepodzenie linia:1\n" + LogLines::shownInBox(statement));
    EXPECT_LT(shown.size(), 2 * LogLines::kShownLength);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    window.saveLog(folder.filePath("log.txt"));
    QFile saved(folder.filePath("log.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "\r\nNiepodzenie linia:1\r\n" + statement.toLatin1() + "\r\n");
    // AKT_SCREENSHOT=file.png keeps a picture of the window for a person to look at.
    if (const QString picture = qEnvironmentVariable("AKT_SCREENSHOT"); !picture.isEmpty())
        window.grab().save(picture);
}

// clearedFirst says whether clearLog runs before the texts are appended; shown is the expected box
// text and saved the expected bytes of the saved file.
struct LogBoxCase {
    const char* name;
    bool clearedFirst;
    QStringList appended;
    QString shown;
    QByteArray saved;
};

void PrintTo(const LogBoxCase& c, std::ostream* out) {
    *out << c.name;
}

class LogBox : public WindowTest, public testing::WithParamInterface<LogBoxCase> {};

// The cases show that before any clear the box shows nothing for the opening line, yet the file
// still holds one CRLF for it. After a clear an empty appended line is kept: "" then "x" show as
// "\nx". The texts are compared as std::string so that a failure prints both texts.
TEST_P(LogBox, OpensWithOneEmptyLineThatTheFirstClearRemoves) {
    if (GetParam().clearedFirst)
        window.clearLog();
    for (const QString& text : GetParam().appended)
        window.appendLog(text);

    EXPECT_EQ(control<QPlainTextEdit>("memo")->toPlainText().toStdString(), GetParam().shown.toStdString());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    window.saveLog(folder.filePath("log.txt"));
    QFile saved(folder.filePath("log.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), GetParam().saved.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Contents, LogBox,
    testing::Values(
        LogBoxCase{"openedOnly", false, {}, "", "\r\n"},
        LogBoxCase{
            "appendedBelowTheOpeningLine", false, {"Wersja bazy: 5"}, "\nWersja bazy: 5", "\r\nWersja bazy: 5\r\n"},
        LogBoxCase{"textOfTwoLinesBelowTheOpeningLine", false, {"a\r\nb"}, "\na\nb", "\r\na\r\nb\r\n"},
        LogBoxCase{"clearedOnly", true, {}, "", ""},
        LogBoxCase{"clearedByARun",
                   true,
                   {"Tworzenie bazy: :demo.fdb"},
                   "Tworzenie bazy: :demo.fdb",
                   "Tworzenie bazy: :demo.fdb\r\n"},
        LogBoxCase{"emptyFirstLineOfARun", true, {"", "x"}, "\nx", "\r\nx\r\n"}),
    [](const testing::TestParamInfo<LogBoxCase>& info) { return std::string(info.param.name); });

// The handlers the window calls, by name.
struct HeardEvents : MainWindowEvents {
    // Showing and the timer are ignored; each click handler appends its own name, so the list
    // tells exactly which handlers a key reached and in what order.
    void FormShow() override {}
    void tmrPrzetwarzanieTimer() override {}
    void btnAktualizujClick() override { heard << "btnAktualizujClick"; }
    void btnzakonczClick() override { heard << "btnzakonczClick"; }
    void cxtxtNowaBazaPropertiesButtonClick() override { heard << "cxtxtNowaBazaPropertiesButtonClick"; }
    QStringList heard;
};

struct KeyCase {
    const char* name;
    // startEnabled and closeEnabled are applied to the buttons before the key is pressed; heard is
    // the expected list of handler names.
    const char* focus; // the control that has the focus when the key is pressed
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool startEnabled;
    bool closeEnabled;
    QStringList heard;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class Keys : public WindowTest, public testing::WithParamInterface<KeyCase> {};

// The database is picked and the run started without a mouse.
TEST_P(Keys, ReachTheHandlersOfTheirControls) {
    const KeyCase& key = GetParam();
    HeardEvents events;
    window.setEvents(&events);
    window.setStartEnabled(key.startEnabled);
    window.setCloseEnabled(key.closeEnabled);
    // The window is made active so that setFocus takes effect and the mnemonic and Escape
    // shortcuts are delivered.
    QApplication::setActiveWindow(&window);
    QWidget* focus = control<QWidget>(key.focus);
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    ASSERT_TRUE(focus->hasFocus()) << key.focus;

    QTest::keyClick(focus, key.key, key.modifiers);
    // A mnemonic presses its button the way a click would be seen: after a short animation.
    QTest::qWait(300);

    EXPECT_EQ(events.heard, key.heard);
    // The form is restored as the handler because events is destroyed when the test body returns,
    // while the window lives on in the fixture.
    window.setEvents(&form);
}

const QStringList kPathButton{"cxtxtNowaBazaPropertiesButtonClick"};
const QStringList kStart{"btnAktualizujClick"};
const QStringList kClose{"btnzakonczClick"};

// F4, Return and keypad Enter in the path box, and Space on its ellipsis button, all reach the
// path button's handler, whereas F4 in any other control does nothing. Alt+S reaches Start only
// while Start is enabled. Alt+Z and Escape reach Close, and Escape does nothing while Close is
// disabled.
INSTANTIATE_TEST_SUITE_P(
    Window, Keys,
    testing::Values(KeyCase{"f4InThePathBox", "cxtxtNowaBaza", Qt::Key_F4, Qt::NoModifier, false, true, kPathButton},
                    KeyCase{"enterInThePathBox", "cxtxtNowaBaza", Qt::Key_Return, Qt::NoModifier, false, true,
                            kPathButton},
                    KeyCase{"keypadEnterInThePathBox", "cxtxtNowaBaza", Qt::Key_Enter, Qt::KeypadModifier, false, true,
                            kPathButton},
                    KeyCase{"spaceOnTheEllipsisButton", "cxtxtNowaBazaButton", Qt::Key_Space, Qt::NoModifier, false,
                            true, kPathButton},
                    KeyCase{"altSStarts", "memo", Qt::Key_S, Qt::AltModifier, true, true, kStart},
                    KeyCase{"altSWhileStartIsDisabled", "cxtxtNowaBaza", Qt::Key_S, Qt::AltModifier, false, true, {}},
                    KeyCase{"altZCloses", "memo", Qt::Key_Z, Qt::AltModifier, false, true, kClose},
                    KeyCase{"escapeCloses", "memo", Qt::Key_Escape, Qt::NoModifier, false, true, kClose},
                    KeyCase{"escapeWhileCloseIsDisabled", "memo", Qt::Key_Escape, Qt::NoModifier, false, false, {}},
                    KeyCase{"f4ElsewhereDoesNothing", "memo", Qt::Key_F4, Qt::NoModifier, false, true, {}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Qt's own file dialog speaks Polish, and offers every file besides the database files.
TEST_F(WindowTest, FileDialogIsPolishAndOffersAllFiles) {
    // The message names the package that supplies the translation file when it cannot be loaded.
    ASSERT_TRUE(installPolishQtTexts(*qApp)) << "qtbase_pl.qm not found (Debian: qt6-translations-l10n)";
    QStringList filters;
    QString cancel;
    QString lookIn;
    // executeOpenDialog blocks in the dialog's own event loop; this zero-delay timer runs inside
    // that loop, reads the dialog and rejects it, so the call returns false.
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        // The parts are looked up defensively: a missing button box or label leaves its string
        // empty and fails the comparison below instead of crashing.
        if (const auto* buttons = dialog->findChild<QDialogButtonBox*>())
            cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        if (const auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel")))
            lookIn = label->text();
        dialog->reject();
    });
    EXPECT_FALSE(window.executeOpenDialog());
    EXPECT_EQ(filters, QStringList({"Pliki bazy (*.fdb)", "Wszystkie pliki (*)"}));
    EXPECT_EQ(cancel, "Anuluj");
    EXPECT_EQ(lookIn, "Szukaj w:");
}

// While the backup tool works the bar moves without a measure and the step's time shows beside it; then the
// bar is as it was.
TEST_F(WindowTest, ABusyBarMovesWithoutAMeasureAndShowsTheStepsTime) {
    // Position 1 of 4 is the 25 % that the bar must show again once it stops being busy.
    window.setProgressMaximum(4);
    window.setProgressPosition(1);
    const auto* bar = control<QProgressBar>("cxprgrsbr");
    const auto* time = control<QLabel>("lblCzas");
    ASSERT_NE(time, nullptr);
    EXPECT_FALSE(time->isVisible());

    window.setProgressBusy(true);
    // A range of 0 to 0 is Qt's indeterminate mode for QProgressBar, in which the bar moves
    // without a measure.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_TRUE(time->isVisible());
    EXPECT_EQ(time->text(), "Czas: 0:00");

    window.setProgressBusy(false);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->text(), "25 %");
    EXPECT_FALSE(time->isVisible());
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // The filter is installed on construction and counts Paint events without consuming them, so
    // the widget still paints normally.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A step of the run paints the bar once, at once and with its new text, and not at all when the bar shows
// the same as before: a paint costs as much as a thousand short statements.
TEST_F(WindowTest, AProgressStepPaintsTheBarOnceAndOnlyWhenItChanged) {
    auto* bar = control<QProgressBar>("cxprgrsbr");
    window.setProgressMaximum(1000);
    // Painting and processing everything first keeps earlier paints out of the count.
    window.repaintProgress();
    QCoreApplication::processEvents();
    const PaintCounter counter(bar);

    // Setting the position alone paints nothing at once. repaintProgress paints exactly once,
    // synchronously, with the new text, and the following pump adds no second paint.
    window.setProgressPosition(100);
    EXPECT_EQ(counter.paints, 0);
    window.repaintProgress();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(bar->text(), "10 %");
    window.pump();
    EXPECT_EQ(counter.paints, 1);

    // 10.05 % shows as 10 %.
    window.setProgressPosition(100.5);
    window.repaintProgress();
    window.pump();
    EXPECT_EQ(counter.paints, 1);

    // Without the run's repaint, the event loop paints the change.
    window.setProgressPosition(200);
    window.pump();
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(bar->text(), "20 %");
}

// The widest caption in whatever face the window gets here: a face wider than the one
// scripts/install-deps.sh installs as the fallback cuts off its last letters.
TEST_F(WindowTest, ModeCaptionFitsBesideTheMark) {
    // Asks the style for the caption area beside the check mark, then checks that the area lies
    // inside the box and that the caption's width in the current font fits in it.
    const auto* mode = control<QCheckBox>("cxcbMakeDatabase");
    QStyleOptionButton option;
    option.initFrom(mode);
    option.text = mode->text();
    const QRect captionArea = mode->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, mode);

    EXPECT_LE(captionArea.right(), mode->rect().right());
    EXPECT_LE(mode->fontMetrics().horizontalAdvance(mode->text()), captionArea.width())
        << "in " << QFontInfo(mode->font()).family().toStdString() << ", " << captionArea.width()
        << " pixels beside the mark";
}

// Without a display nobody can press Yes: the question must not wait, and its answer is the default.
TEST_F(WindowTest, AQuestionWithoutADisplayIsAnsweredNo) {
    // The test environment must count as unattended; askYesNo then returns false at once instead
    // of waiting.
    ASSERT_TRUE(window.unattended());
    EXPECT_FALSE(window.askYesNo(QStringLiteral("Przywrócić?"), MainWindowView::Question::ReturnToBackup));
}

TEST_F(WindowTest, CloseEndsTheEventLoopWithExitCodeZero) {
    // The click is queued so that it happens inside QApplication::exec; closing must end that loop
    // with code 0, hide the window and set the terminating flag.
    QTimer::singleShot(0, &window, [this] { control<QPushButton>("btnzakoncz")->click(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.terminating());
}

} // namespace
} // namespace akt
