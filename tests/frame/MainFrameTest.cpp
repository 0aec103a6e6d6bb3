#include "app/ProfileKeys.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CDlgAltDar.h"
#include "search/CDlgFindInFile.h"
#include "dialogs/CSheetParam.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "frame/CMainFrame.h"
#include "frame/CMyDlgBar1.h"
#include "frame/CMyStatusBar.h"
#include "frame/CommandIds.h"
#include "platform/CProfileStore.h"
#include "text/GroupedNumber.h"
#include "view/CPyxwellView.h"
#include "tests/support/CFakeUi.h"
#include "tests/support/CFakeDocView.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

// Lets the event loop go idle once, which is when the commands' rules are evaluated.
void Idle() {
    // A nested loop that quits after 5 ms; the timer has the loop as its context, so it can never
    // fire into a later loop.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every command the enabling test checks, also used to map toolbar actions back to their ids; an
// action not in this list maps to 0.
const std::vector<int> ALL_COMMANDS = {
    ID_FILE_OPEN,         ID_FILE_SAVE_AS,       ID_SUCHEN,
    ID_PARAMETER,         ID_APP_EXIT,           ID_VIEW_TOOLBAR,
    ID_VIEW_STATUS_BAR,   ID_ZEIGE_POSITION,     ID_ALT_DARSTELLUNG,
    ID_DATEIANFANG,       ID_VORHERIGE_SEITE,    ID_NAECHSTE_SEITE,
    ID_DATEIENDE,         ID_MARKIERUNG,         ID_MARK_ALLE_ENTFERNEN,
    ID_MARK_ERSTE,        ID_MARK_VORHERIGE,     ID_MARK_NAECHSTE,
    ID_MARK_LETZTE,       ID_MARK_WEGSCHREIBEN,  ID_MARK_EINLESEN,
    ID_APP_ABOUT,         ID_EDIT_COPY,          ID_EDIT_CUT,
    ID_EDIT_PASTE,        ID_EDIT_UNDO,          ID_NEXT_PANE,
    ID_PREV_PANE,         ID_POSITION_EINGEBEN,  ID_IN_DATEI_SUCHEN,
    ID_EDIT_REDO,         ID_EDIT_SELECT_ALL,    ID_KOPIEREN_HEX,
    ID_KOPIEREN_TEXT,     ID_KOPIEREN_C_ARRAY,   ID_KOPIEREN_BASE64,
    ID_KOPIEREN_PYTHON,   ID_BEREICH_AUSWAEHLEN, ID_MARKIERUNG_BIS_MARKIERUNG,
    ID_BEREICH_SPEICHERN, ID_PRUEFSUMMEN,        ID_VERGLEICHEN,
    ID_VERGLEICH_BEENDEN, ID_EINFUEGEN_HEX,      ID_EINFUEGEN_TEXT,
    ID_EINFUEGEN_BASE64,  ID_ADRESSEN_HEX,
};

// Commands that no state of the document disables.
const std::set<int> ALWAYS = {
    ID_FILE_OPEN,       ID_SUCHEN,          ID_PARAMETER, ID_APP_EXIT,          ID_VIEW_TOOLBAR,
    ID_VIEW_STATUS_BAR, ID_ALT_DARSTELLUNG, ID_APP_ABOUT, ID_POSITION_EINGEBEN, ID_ADRESSEN_HEX};

// A main window with its view on a document, a recorder of the hints as a second view, and a
// profile of its own in a temporary directory.
class MainFrameTest : public ::testing::Test {
public:
    // The order matters: the document gets its dialogs before the frame is built, the view's
    // flash-pause and beep callbacks become no-ops, and the recorder joins after the frame so the
    // main view stays the document's first view and sets the page size.
    MainFrameTest() {
        m_doc.SetUi(&m_ui);
        m_pFrame = std::make_unique<CMainFrame>(m_doc, m_ui, m_profile);
        m_pFrame->View()->SetFlashPause([] {});
        m_pFrame->View()->SetBeep([] {});
        m_pRecorder = std::make_unique<CFakeDocView>(m_doc);
    }
    // Takes the recorder out of the document before the frame and its view go; the document is a
    // member declared before both and outlives them.
    ~MainFrameTest() override {
        m_pRecorder.reset();
        m_pFrame.reset();
    }

    CMainFrame& Frame() { return *m_pFrame; }
    CPyxwellView& View() { return *m_pFrame->View(); }
    CMyDlgBar1& Bar() { return *m_pFrame->PositionBar(); }
    CMyStatusBar& Status() { return *m_pFrame->StatusBar(); }
    std::vector<int>& Hints() { return m_pRecorder->m_hints; }

    // Shows the window active at a fixed size; the view's page size follows from it.
    void ShowActive() {
        // A fixed 800 by 600 window gives the same page size on every run; waiting for activation
        // lets key and focus events reach it.
        m_pFrame->setGeometry(QRect(20, 20, 800, 600));
        m_pFrame->show();
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
        // As at start-up: the view lays out its fields at the first document.
        m_doc.OnNewDocument();
    }
    // Opens a file of LENGTH bytes; the page size is the view's for it (the address column
    // grows with the length's digits).
    void OpenPages(const std::string& name) {
        // The page must exceed 16 bytes and equal what the document took from the view, since the
        // tests compute positions as multiples of m_nPage.
        Open(name, LENGTH);
        m_nPage = View().GetPageBytes();
        ASSERT_GT(m_nPage, 16);
        ASSERT_EQ(m_nPage, static_cast<int64_t>(m_doc.m_nPageBytes));
    }
    std::string Open(const std::string& name, size_t length) {
        // Writes the file with Pattern's bytes and opens it through the frame; the path comes back
        // for tests that reopen, rename or truncate it.
        const std::string path = m_dir.Write(name, Pattern(length));
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(path));
        return path;
    }
    // Reads the state the last idle pass left on the action, not the rule as it would be evaluated
    // now.
    [[nodiscard]] bool Enabled(int id) { return m_pFrame->Action(id)->isEnabled(); }
    // Types `text` into the position field and leaves it.
    void TypePosition(const QString& text) {
        // Moving the focus to the page-size option is what leaves the field and applies the typed
        // position.
        Bar().PositionField()->setFocus();
        Bar().PositionField()->setText(text);
        Bar().PageSizeOption()->setFocus();
    }
    void ClickField(CFieldRef ref) {
        // Clicks the centre of the field's rectangle as the view lays it out, which puts the caret
        // there.
        QTest::mouseClick(&View(), Qt::LeftButton, {}, View().FieldRect(ref).center());
    }

    TempDir m_dir;
    // Declared after m_dir because its path lies inside that directory.
    CProfileStore m_profile{m_dir.File("pyxwell.ini")};
    CFakeUi m_ui;
    CPyxwellDoc m_doc;
    std::unique_ptr<CMainFrame> m_pFrame;
    // A second view of the document that records the hints it gets.
    std::unique_ptr<CFakeDocView> m_pRecorder;
    // Long enough that the enabling test can stand on the third page and still have one after it.
    static constexpr size_t LENGTH = 40000;
    // Set by OpenPages; zero until then.
    int64_t m_nPage = 0;
};

using Step = std::function<void(MainFrameTest&)>;

// One state of the window: `setup` brings it about after a fresh file is opened, `enabled` lists
// the commands besides ALWAYS that must be on, and every other command must be off.
struct EnablingCase {
    const char* name;
    Step setup;
    std::set<int> enabled; // besides the ALWAYS ones
};

// A file of four pages; marks half a page into the first and the third page.
TEST_F(MainFrameTest, EveryCommandIsEnabledByItsRuleWhenTheLoopGoesIdle) {
    ShowActive();
    // Positions in pages from the start; negative ones from the end.
    auto at = [](int pages) {
        return [pages](MainFrameTest& t) {
            // A negative count goes back from the end: at(-1) is LENGTH - m_nPage, the page
            // Dateiende goes to.
            t.Frame().OnDateiPosition(
                pages >= 0 ? pages * t.m_nPage : static_cast<int64_t>(LENGTH) + pages * t.m_nPage);
        };
    };
    // The marks lie half a page into page 0 and page 2, so at the start both are ahead, in the
    // middle one is behind and one ahead, and at the end both are behind.
    auto marked = [](Step move) {
        return [move](MainFrameTest& t) {
            t.m_doc.SetMark(t.m_nPage / 2, true);
            t.m_doc.SetMark(2 * t.m_nPage + t.m_nPage / 2, true);
            move(t);
        };
    };
    // Runs two steps in order, here a move and then a click into the page it loaded.
    auto then = [](Step first, Step second) {
        return [first, second](MainFrameTest& t) {
            first(t);
            second(t);
        };
    };
    // With a file open and the focus where every page load puts it, the first hex cell.
    const std::set<int> open = {ID_ZEIGE_POSITION,     ID_MARK_EINLESEN,    ID_MARKIERUNG,
                                ID_IN_DATEI_SUCHEN,    ID_EDIT_COPY,        ID_KOPIEREN_HEX,
                                ID_KOPIEREN_TEXT,      ID_KOPIEREN_C_ARRAY, ID_KOPIEREN_BASE64,
                                ID_KOPIEREN_PYTHON,    ID_EDIT_PASTE,       ID_EDIT_SELECT_ALL,
                                ID_BEREICH_AUSWAEHLEN, ID_PRUEFSUMMEN,      ID_VERGLEICHEN,
                                ID_EINFUEGEN_HEX,      ID_EINFUEGEN_TEXT,   ID_EINFUEGEN_BASE64};
    // Builds a case's set from `open`, adding `ids` and removing `without`; the position-field
    // case, for example, gets the start's page commands and loses ID_MARKIERUNG.
    auto with = [&open](std::initializer_list<int> ids, std::initializer_list<int> without = {}) {
        std::set<int> all = open;
        all.insert(ids);
        for (int id : without)
            all.erase(id);
        return all;
    };
    const std::set<int> allMarks = {ID_MARK_ALLE_ENTFERNEN, ID_MARK_WEGSCHREIBEN, ID_MARK_ERSTE,
                                    ID_MARK_VORHERIGE,      ID_MARK_NAECHSTE,     ID_MARK_LETZTE};
    // Each case's set is what its state allows: page commands by where the page stands, undo or
    // redo after a change, range commands with a choice or marks, and ID_MARKIERUNG only while a
    // hex cell holds or regains the focus.
    const std::vector<EnablingCase> cases = {
        {"no file", [](MainFrameTest& t) { t.m_doc.OnNewDocument(); }, {}},
        {"start", at(0), with({ID_NAECHSTE_SEITE, ID_DATEIENDE})},
        {"middle", at(2),
         with({ID_DATEIANFANG, ID_VORHERIGE_SEITE, ID_NAECHSTE_SEITE, ID_DATEIENDE})},
        {"end", at(-1), with({ID_DATEIANFANG, ID_VORHERIGE_SEITE})},
        {"changed", [](MainFrameTest& t) { t.m_doc.SetByte(3, 0x41); },
         with({ID_FILE_SAVE_AS, ID_NAECHSTE_SEITE, ID_DATEIENDE, ID_EDIT_UNDO})},
        {"changed and taken back",
         [](MainFrameTest& t) {
             t.m_doc.SetByte(3, 0x41);
             t.m_doc.Undo();
         },
         with({ID_NAECHSTE_SEITE, ID_DATEIENDE, ID_EDIT_REDO})},
        {"bytes chosen",
         [](MainFrameTest& t) {
             t.View().SetSelection({2, 5});
         },
         with({ID_NAECHSTE_SEITE, ID_DATEIENDE, ID_BEREICH_SPEICHERN})},
        {"marks, start", marked(at(0)),
         with({ID_NAECHSTE_SEITE, ID_DATEIENDE, ID_MARK_ALLE_ENTFERNEN, ID_MARK_WEGSCHREIBEN,
               ID_MARK_ERSTE, ID_MARK_NAECHSTE, ID_MARK_LETZTE})},
        {"marks, middle", marked(at(2)),
         with({ID_DATEIANFANG, ID_VORHERIGE_SEITE, ID_NAECHSTE_SEITE, ID_DATEIENDE,
               ID_MARK_ALLE_ENTFERNEN, ID_MARK_WEGSCHREIBEN, ID_MARK_ERSTE, ID_MARK_VORHERIGE,
               ID_MARK_NAECHSTE, ID_MARK_LETZTE, ID_MARKIERUNG_BIS_MARKIERUNG})},
        {"marks, end", marked(at(-1)),
         with({ID_DATEIANFANG, ID_VORHERIGE_SEITE, ID_MARK_ALLE_ENTFERNEN, ID_MARK_WEGSCHREIBEN,
               ID_MARK_ERSTE, ID_MARK_VORHERIGE, ID_MARK_LETZTE})},
        {"focus in the position field",
         [](MainFrameTest& t) { t.Bar().PositionField()->setFocus(); },
         with({ID_NAECHSTE_SEITE, ID_DATEIENDE}, {ID_MARKIERUNG})},
        {"focus in a character field",
         then(at(1),
              [](MainFrameTest& t) {
                  t.ClickField({CFieldRef::Kind::Asc, 1});
              }),
         with({ID_DATEIANFANG, ID_VORHERIGE_SEITE, ID_NAECHSTE_SEITE, ID_DATEIENDE},
              {ID_MARKIERUNG})},
        {"focus in a hex cell",
         then(at(1),
              [](MainFrameTest& t) {
                  t.ClickField({CFieldRef::Kind::Hex, 5});
              }),
         with({ID_DATEIANFANG, ID_VORHERIGE_SEITE, ID_NAECHSTE_SEITE, ID_DATEIENDE})},
    };
    // Each case opens a different file; after the "changed" case the fake's default No answers the
    // unsaved-changes question, so the next case opens cleanly.
    for (const EnablingCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPages(std::string(c.name) + ".bin");
        c.setup(*this);
        // The rules are applied only in the idle pass; without it the actions would still show the
        // previous case's states.
        Idle();
        for (int id : ALL_COMMANDS) {
            // Expected on exactly when in ALWAYS or in the case's set, so a command enabled too
            // often fails as well as one enabled too rarely.
            const bool expected = ALWAYS.contains(id) || c.enabled.contains(id);
            EXPECT_EQ(Enabled(id), expected) << "command " << id;
        }
    }
}

TEST_F(MainFrameTest, ADisabledCommandDoesNotRunAndItsKeyNeverReachesAField) {
    ShowActive();
    OpenPages("a.bin");
    Idle();
    // On the first page there is nowhere to go back to.
    ASSERT_FALSE(Enabled(ID_DATEIANFANG));
    // Enabled by the last idle pass, disabled by the time it runs.
    Frame().OnDateiPosition(m_nPage);
    Idle();
    ASSERT_TRUE(Enabled(ID_DATEIENDE));
    Frame().OnDateiPosition(static_cast<int64_t>(LENGTH) - m_nPage);
    // RunCommand checks the rule again before running: the last idle pass left the action enabled,
    // but on the last page the command is refused and the action is disabled at once.
    EXPECT_FALSE(Frame().RunCommand(ID_DATEIENDE));
    EXPECT_FALSE(Frame().Action(ID_DATEIENDE)->isEnabled());

    // Home at the start of the file: the command is disabled and the field keeps its caret.
    Frame().OnDateiPosition(0);
    Idle();
    QLineEdit* field = Bar().PositionField();
    field->setFocus();
    field->setText(QStringLiteral("123"));
    field->setCursorPosition(3);
    Hints().clear();
    // Home is the Dateianfang shortcut; with the command disabled the key neither loads a page nor
    // reaches the field, where it would have moved the caret to 0.
    QTest::keyClick(field, Qt::Key_Home);
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_TRUE(Hints().empty());
    EXPECT_EQ(m_doc.m_nPageStart, 0);
}

TEST_F(MainFrameTest, PageKeysMoveThroughTheFileFromTheViewAndTheBar) {
    ShowActive();
    OpenPages("a.bin");
    const int64_t page = m_nPage;
    const int64_t last = static_cast<int64_t>(LENGTH) - page;
    Idle();
    QWidget* field = Bar().PositionField();
    // Each step is the focused widget, the key and the expected page start, alternating between
    // view and position field; `last` is a full page before the file's end, where End goes.
    const std::vector<std::tuple<QWidget*, Qt::Key, int64_t>> steps = {
        {&View(), Qt::Key_PageDown, page}, {field, Qt::Key_PageDown, 2 * page},
        {&View(), Qt::Key_End, last},      {field, Qt::Key_PageUp, last - page},
        {&View(), Qt::Key_Home, 0},        {field, Qt::Key_End, last},
        {field, Qt::Key_Home, 0},
    };
    for (const auto& [widget, key, start] : steps) {
        widget->setFocus();
        Hints().clear();
        QTest::keyClick(widget, key);
        EXPECT_EQ(m_doc.m_nPageStart, start) << "key " << key;
        EXPECT_EQ(Bar().PositionField()->text(), QString::number(start));
        ASSERT_FALSE(Hints().empty());
        // A page-loaded hint first shows the key loaded a page rather than just redrawing.
        EXPECT_EQ(Hints().front(), HINT_PAGE_LOADED);
        // Every page load puts the caret into the first hex cell.
        EXPECT_EQ(View().Panes().GetFocus(), (CFieldRef{CFieldRef::Kind::Hex, 0}));
        // Refreshes the states for the next step; a shortcut of an action still disabled from the
        // previous page would not fire.
        Idle();
    }
}

TEST_F(MainFrameTest, ToolbarButtonsRunTheirCommands) {
    ShowActive();
    OpenPages("a.bin");
    const int64_t page = m_nPage;
    // `first` lies in page 0 and `second` in page 2; from the last page ID_MARK_VORHERIGE reaches
    // `second`, and ID_VORHERIGE_SEITE from `second` lands one page before it.
    const int64_t first = page / 2;
    const int64_t second = 2 * page + page / 2;
    m_doc.SetMark(first, true);
    m_doc.SetMark(second, true);
    const std::vector<std::tuple<int, int64_t>> clicks = {
        {ID_NAECHSTE_SEITE, page},   {ID_DATEIENDE, static_cast<int64_t>(LENGTH) - page},
        {ID_MARK_VORHERIGE, second}, {ID_MARK_ERSTE, first},
        {ID_MARK_NAECHSTE, second},  {ID_DATEIANFANG, 0},
        {ID_MARK_LETZTE, second},    {ID_VORHERIGE_SEITE, second - page},
    };
    for (const auto& [id, start] : clicks) {
        // Each button must be enabled for where the previous click left the page, so the states
        // are refreshed first.
        Idle();
        // The toolbar's own widget for the action, so the click goes through the button as a
        // user's would.
        QWidget* button = Frame().ToolBar()->widgetForAction(Frame().Action(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(m_doc.m_nPageStart, start) << "command " << id;
        EXPECT_EQ(Bar().PositionField()->text(), QString::number(start));
    }
}

TEST_F(MainFrameTest, MarkingTheFocusedCellAndKeysTheViewNeverSees) {
    ShowActive();
    // The page starts at 0, so hex cell 7 stands for byte 7, as the marks then show.
    Open("a.bin", 1000);
    ClickField({CFieldRef::Kind::Hex, 7});
    Idle();
    ASSERT_TRUE(Enabled(ID_MARKIERUNG));
    QTest::mouseClick(Frame().ToolBar()->widgetForAction(Frame().Action(ID_MARKIERUNG)),
                      Qt::LeftButton);
    EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{7});
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_MARKS), QStringLiteral("1"));
    // Running the command a second time takes the mark away.
    EXPECT_TRUE(Frame().RunCommand(ID_MARKIERUNG));
    EXPECT_TRUE(m_doc.GetMarks().empty());
    // While the menu bar holds the keyboard, the cell it will hand it back to counts.
    Frame().menuBar()->setFocus(Qt::MenuBarFocusReason);
    Idle();
    EXPECT_TRUE(Enabled(ID_MARKIERUNG));
    Bar().PositionField()->setFocus();
    Frame().menuBar()->setFocus(Qt::MenuBarFocusReason);
    Idle();
    // After the position field had the focus, the menu bar would hand it back there, so marking is
    // disabled.
    EXPECT_FALSE(Enabled(ID_MARKIERUNG));
    // Puts the focus back into the view, where the cut keys are tried.
    ClickField({CFieldRef::Kind::Hex, 7});

    // Cutting would shorten the file: its keys do nothing inside the view.
    for (auto [key, mods] :
         {std::pair{Qt::Key_X, Qt::ControlModifier}, std::pair{Qt::Key_Delete, Qt::ShiftModifier}})
        QTest::keyClick(&View(), key, mods);
    EXPECT_FALSE(m_doc.HasChanges());
}

TEST_F(MainFrameTest, MarkCommands) {
    ShowActive();
    Open("a.bin", 1000);
    m_doc.SetMark(300, true);
    m_doc.SetMark(600, true);
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_MARKS), QStringLiteral("2"));

    // F3 goes to the next mark from the position field too: the first press reaches 300, the
    // second 600.
    QTest::keyClick(Bar().PositionField(), Qt::Key_F3);
    EXPECT_EQ(m_doc.m_nPageStart, 300);
    QTest::keyClick(Bar().PositionField(), Qt::Key_F3);
    EXPECT_EQ(m_doc.m_nPageStart, 600);

    m_ui.m_strMarksPath = m_dir.File("a.mrk");
    // The fake hands back the preset path; the two marks give a 16-byte file.
    EXPECT_TRUE(Frame().RunCommand(ID_MARK_WEGSCHREIBEN));
    EXPECT_EQ(ReadAll(m_ui.m_strMarksPath).size(), 16u);

    Hints().clear();
    // Clearing sends exactly one hint, and with no mark left ID_MARK_ERSTE is refused.
    EXPECT_TRUE(Frame().RunCommand(ID_MARK_ALLE_ENTFERNEN));
    EXPECT_EQ(m_doc.GetMarkCount(), 0);
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_MARKS), QStringLiteral("0"));
    EXPECT_EQ(Hints(), std::vector<int>{HINT_MARKS_CHANGED});
    EXPECT_FALSE(Frame().RunCommand(ID_MARK_ERSTE));

    // Reads the file written above from the same preset path.
    EXPECT_TRUE(Frame().RunCommand(ID_MARK_EINLESEN));
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{300, 600}));
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_MARKS), QStringLiteral("2"));

    Hints().clear();
    EXPECT_TRUE(Frame().RunCommand(ID_ZEIGE_POSITION));
    EXPECT_EQ(Hints(), std::vector<int>{HINT_SHOW_POSITION});
}

TEST_F(MainFrameTest, SliderSpansTheFile) {
    struct Row {
        size_t length;
        int sliderMax;
        int step;
        int slider;    // moved to by the user
        int64_t sent;  // the position the bar shows and asks for
        int64_t start; // where the document's page then starts
    };
    // Up to 32000 bytes the slider counts bytes. A longer file gets 32000 steps, each value
    // mapping to value * length / 32000 rounded down, so 1 gives 3. Ticks and page step are a
    // tenth of the maximum, 0 for 5 bytes. The full 32000 asks for 100000, past the last byte, and
    // the page starts at 99999.
    const std::vector<Row> rows = {
        {1000, 1000, 100, 437, 437, 437},
        {100000, 32000, 3200, 1, 3, 3},
        {100000, 32000, 3200, 32000, 100000, 99999},
        {5, 5, 0, 3, 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        // A name of its own per row, so every row opens a new file.
        Open(std::to_string(row.length) + "-" + std::to_string(row.slider) + ".bin", row.length);
        QSlider* slider = Bar().Slider();
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), row.sliderMax);
        EXPECT_EQ(slider->tickInterval(), row.step);
        EXPECT_EQ(slider->pageStep(), row.step);
        slider->setValue(row.slider);
        EXPECT_EQ(Bar().PositionField()->text(), QString::number(row.sent));
        EXPECT_EQ(m_doc.m_nPageStart, row.start);
    }
    // A page start sets the slider to the value that stands for it.
    Open("big.bin", 100000);
    Frame().SetPosition(50000);
    // The reverse mapping: 50000 * 32000 / 100000 = 16000.
    EXPECT_EQ(Bar().Slider()->value(), 16000);
}

TEST_F(MainFrameTest, SliderAsksAgainAfterThePageMovedByOtherMeans) {
    ShowActive();
    Open("a.bin", 100000);
    QSlider* slider = Bar().Slider();
    slider->setValue(600);
    // 600 * 100000 / 32000 = 1875.
    ASSERT_EQ(m_doc.m_nPageStart, 1875);
    // Moved by a command: the slider follows to the page's value.
    ASSERT_TRUE(Frame().RunCommand(ID_DATEIANFANG));
    ASSERT_EQ(slider->value(), 0);
    // Back to the value it was dragged to before: the page follows again.
    slider->setValue(600);
    // The command setting the slider to 0 is what makes 600 a change again; QSlider reports only
    // changed values.
    EXPECT_EQ(m_doc.m_nPageStart, 1875);
    // A step with the arrow key is a move of its own.
    slider->setFocus();
    // One single step: 601 * 100000 / 32000 = 1878.125, so 1878.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(m_doc.m_nPageStart, 1878);
}

TEST_F(MainFrameTest, TypedPositions) {
    struct Row {
        const char* typed;
        QString shown;
        int64_t start;
        size_t errors;
    };
    // Past the end the field and page show the last byte, 999, though exactly 1000 stays in the
    // field. Leading spaces and a plus are skipped and the digits before the first other character
    // count. Text without digits is 0, and a number too big for 64 bits also ends at the last
    // byte.
    const std::vector<Row> rows = {
        {"2000", QStringLiteral("999"), 999, 0},
        {"1000", QStringLiteral("1000"), 999, 0},
        {"abc", QStringLiteral("0"), 0, 0},
        {"  +12abc", QStringLiteral("12"), 12, 0},
        {"99999999999999999999", QStringLiteral("999"), 999, 0},
        // Before the start: the file error is reported and the bar shows the page again.
        {"-5", QStringLiteral("999"), 999, 1},
    };
    ShowActive();
    Open("a.bin", 1000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Each row starts from the page the previous row left, and `errors` counts all reports so
        // far.
        TypePosition(QString::fromLatin1(row.typed));
        EXPECT_EQ(Bar().PositionField()->text(), row.shown);
        EXPECT_EQ(m_doc.m_nPageStart, row.start);
        EXPECT_EQ(m_ui.m_errors.size(), row.errors);
    }
    // Leaving the field unchanged asks for its position again.
    Hints().clear();
    TypePosition(Bar().PositionField()->text());
    EXPECT_EQ(Hints(), std::vector<int>{HINT_PAGE_LOADED});
    // Return applies it too.
    Bar().PositionField()->setFocus();
    Bar().PositionField()->setText(QStringLiteral("40"));
    QTest::keyClick(Bar().PositionField(), Qt::Key_Return);
    EXPECT_EQ(m_doc.m_nPageStart, 40);
}

TEST_F(MainFrameTest, TypedPositionWithoutAFileOrWithAnEmptyOneIsTheStart) {
    ShowActive();
    m_doc.OnNewDocument();
    TypePosition(QStringLiteral("50"));
    EXPECT_EQ(Bar().PositionField()->text(), QStringLiteral("0"));
    EXPECT_FALSE(m_doc.IsOpen());

    // An empty file has no byte to go to: the field shows the start, 0, and no file error is
    // reported.
    Open("empty.bin", 0);
    TypePosition(QStringLiteral("5"));
    EXPECT_EQ(Bar().PositionField()->text(), QStringLiteral("0"));
    EXPECT_EQ(m_doc.m_nPageStart, 0);
    EXPECT_TRUE(m_ui.m_errors.empty());
}

// The document's request codes are 32-bit values; in a file of 4 GiB or more the same numbers
// are bytes, and a typed position or a mark there must reach that byte.
TEST_F(MainFrameTest, PositionsThatEqualRequestCodesAreBytesOfALargeFile) {
    constexpr int64_t GIB = int64_t{1} << 30;
    ShowActive();
    ASSERT_TRUE(m_pFrame->OpenDocumentFile(m_dir.Sparse("large.bin", 5 * GIB)));
    // Each code, typed as a number, must land on that very byte of the 5 GiB file and show
    // unchanged in the field.
    for (const int64_t pos : {POS_FIRST, POS_NEXT, POS_CURRENT}) {
        SCOPED_TRACE(pos);
        TypePosition(QString::number(pos));
        EXPECT_EQ(m_doc.m_nPageStart, pos);
        EXPECT_EQ(Bar().PositionField()->text(), QString::number(pos));
    }
    TypePosition(QStringLiteral("0"));
    // A mark at POS_PREV's value; the next mark from position 0 must reach that byte.
    m_doc.SetMark(POS_PREV, true);
    EXPECT_TRUE(Frame().RunCommand(ID_MARK_NAECHSTE));
    EXPECT_EQ(m_doc.m_nPageStart, POS_PREV);
    EXPECT_TRUE(m_ui.m_errors.empty());
}

// The wheel moves the page by lines, Shift+wheel by pages, between the file's start and the
// page "Dateiende" shows; the bar and the position under the mouse follow.
TEST_F(MainFrameTest, TheWheelScrollsByLinesWithinTheFile) {
    constexpr int64_t GIB = int64_t{1} << 30;
    ShowActive();
    ASSERT_TRUE(m_pFrame->OpenDocumentFile(m_dir.Sparse("large.bin", 5 * GIB)));
    // Bytes per line, lines per page and the desktop's lines per notch give the expected moves.
    const int64_t b = View().Panes().Layout().GetBytesPerLine();
    const int64_t lines = View().Panes().Layout().GetLines();
    const int64_t perNotch = QApplication::wheelScrollLines();
    const QPoint over = View().FieldRect({CFieldRef::Kind::Hex, 0}).center();
    const auto wheel = [&](int angle, Qt::KeyboardModifiers mods = {}) {
        // The vertical delta is in eighths of a degree, 120 being one notch; a negative one
        // scrolls towards the file's end, and the event goes to the view over its first hex cell.
        QWheelEvent event(over, View().mapToGlobal(over), QPoint(), QPoint(0, angle), Qt::NoButton,
                          mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&View(), &event);
    };
    // `last` is the page Dateiende shows; `far` lies beyond 4 GiB, outside 32-bit offsets.
    const int64_t last = 5 * GIB - View().GetPageBytes();
    const int64_t far = 4 * GIB + 7;
    struct WheelCase {
        int64_t start;
        std::vector<int> angles;
        Qt::KeyboardModifiers mods;
        int64_t after;
    };
    // From `far`, one notch down and two up leave it perNotch * b bytes before where it began. A
    // step past `last` stops at `last`. With Shift a notch moves lines * b, a whole page. Four
    // parts of -30 add up to one notch, while -30 and +30 cancel.
    const WheelCase cases[] = {
        {0, {-120}, {}, perNotch * b},
        {0, {120}, {}, 0},
        {perNotch * b, {120, 120}, {}, 0},
        // A high-resolution wheel: a notch in four parts.
        {0, {-30, -30, -30, -30}, {}, perNotch * b},
        {0, {-30, 30}, {}, 0},
        {far, {-120, 120, 120}, {}, far - perNotch * b},
        {0, {-120}, Qt::ShiftModifier, lines * b},
        {far, {120}, Qt::ShiftModifier, far - lines * b},
        {last - b, {-120}, {}, last},
        {last, {-120}, {}, last},
        {last, {120}, {}, last - perNotch * b},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " angles " << c.angles.size());
        // Each case starts from a typed position, so it does not depend on the previous one.
        TypePosition(QString::number(c.start));
        ASSERT_EQ(m_doc.m_nPageStart, c.start);
        for (const int angle : c.angles)
            wheel(angle, c.mods);
        EXPECT_EQ(m_doc.m_nPageStart, c.after);
        EXPECT_EQ(Bar().PositionField()->text(), QString::number(c.after));
        EXPECT_EQ(Bar().Slider()->value(), Bar().SliderFromPosition(c.after));
        if (c.after != c.start) {
            EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_POS),
                      QString::fromStdString(GroupedNumber(c.after)));
        }
    }
    EXPECT_TRUE(m_ui.m_errors.empty());
}

// Ctrl+G leads into the position field with its text selected; Return goes there and back to
// the view's first cell, Escape goes back without moving.
TEST_F(MainFrameTest, CtrlGTypesAPositionAndReturnsToTheView) {
    ShowActive();
    OpenPages("a.bin");
    QLineEdit* field = Bar().PositionField();
    ClickField({CFieldRef::Kind::Hex, 5});
    QTest::keyClick(&View(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The whole text, still 0, is selected, so the typed digits replace it.
    EXPECT_EQ(field->selectedText(), QStringLiteral("0"));
    QTest::keyClicks(field, QStringLiteral("123"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(m_doc.m_nPageStart, 123);
    // After Return the view gets the focus back, its caret in the first hex cell as after any page
    // load.
    EXPECT_EQ(QApplication::focusWidget(), &View());
    EXPECT_EQ(View().Panes().GetFocus(), (CFieldRef{CFieldRef::Kind::Hex, 0}));

    ClickField({CFieldRef::Kind::Hex, 5});
    QTest::keyClick(&View(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("123"));
    QTest::keyClicks(field, QStringLiteral("999"));
    // Escape drops the typed 999: page and field stay at 123 and the focus returns to hex cell 5
    // with its caret at 0.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(m_doc.m_nPageStart, 123);
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    EXPECT_EQ(QApplication::focusWidget(), &View());
    EXPECT_EQ(View().Panes().GetFocus(), (CFieldRef{CFieldRef::Kind::Hex, 5}));
    EXPECT_EQ(View().Panes().Field({CFieldRef::Kind::Hex, 5})->GetCaret(), 0);

    // After a move of the slider, Escape brings back where the slider went.
    Bar().Slider()->setValue(Bar().Slider()->maximum());
    // The slider at its maximum moved the page and wrote that position into the field; this text,
    // not 123, is what Escape must restore.
    const QString dragged = field->text();
    ASSERT_NE(dragged, QStringLiteral("123"));
    QTest::keyClick(&View(), Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("7"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), dragged);
}

// The search reads the file on show, even when another file has taken its name: before the
// window opened, or while it is open.
TEST_F(MainFrameTest, FindInTheOpenFileReadsTheHeldFileWhenItsNameWasTaken) {
    ShowActive();
    // Both files hold MZ, at 100 in the held one and at 200 in the one that takes its name, so the
    // single mark tells which file was read.
    std::vector<unsigned char> held(1000, '.');
    std::vector<unsigned char> other(1000, '.');
    held[100] = 'M';
    held[101] = 'Z';
    other[200] = 'M';
    other[201] = 'Z';
    // First the name is taken before the dialog opens, then while it is open and before the search
    // starts.
    for (const bool bWhileOpen : {false, true}) {
        const std::string path = m_dir.Write("held.bin", held);
        ASSERT_TRUE(Frame().OpenDocumentFile(path));
        const auto takeName = [&] {
            // rename puts the other file under the opened path; the search must still find the
            // held file's MZ at 100.
            ASSERT_EQ(::rename(m_dir.Write("other.bin", other).c_str(), path.c_str()), 0);
        };
        if (!bWhileOpen)
            takeName();
        QTest::keyClick(&View(), Qt::Key_F, Qt::ControlModifier);
        CDlgFindInFile* dlg = Frame().FindDialog();
        ASSERT_NE(dlg, nullptr);
        if (bWhileOpen)
            takeName();
        dlg->TextField()->setText(QStringLiteral("MZ"));
        QTest::keyClick(dlg->TextField(), Qt::Key_Return);
        // The scan runs in the background; up to 5 s of events are allowed for it to end.
        for (int i = 0; i < 500 && dlg->IsBusy(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(dlg->IsBusy());
        EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{100}) << bWhileOpen;
        dlg->close();
    }
}

// "Abbrechen" changes nothing, also when the scan came through before the window looked.
TEST_F(MainFrameTest, FindInTheOpenFileAbbrechenAfterTheScanEndedChangesNothing) {
    ShowActive();
    std::vector<unsigned char> bytes(1000, '.');
    bytes[100] = 'M';
    bytes[101] = 'Z';
    ASSERT_TRUE(Frame().OpenDocumentFile(m_dir.Write("mz.bin", bytes)));
    m_doc.SetMark(3, true);
    QTest::keyClick(&View(), Qt::Key_F, Qt::ControlModifier);
    CDlgFindInFile* dlg = Frame().FindDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->TextField()->setText(QStringLiteral("MZ"));
    QTest::keyClick(dlg->TextField(), Qt::Key_Return);
    // No events meanwhile: the window has not seen the end of the scan.
    for (int i = 0; i < 1000 && !dlg->ScanDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dlg->ScanDone());
    // The scan is over but the dialog, not having processed its end, still counts as busy;
    // cancelling now must discard the hits, keep the mark at 3 and leave the dialog open.
    ASSERT_TRUE(dlg->IsBusy());
    dlg->OnAbbrechen();
    EXPECT_FALSE(dlg->IsBusy());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{3});
    dlg->close();
}

// "In Datei suchen": the hits become the marks or join them, the view goes to the first at or
// after the page start (or round to the file's first), and the status bar tells how it went.
TEST_F(MainFrameTest, FindInTheOpenFileMarksTheHitsAndGoesToTheFirst) {
    ShowActive();
    // MZ at 100, 7000 and 15000 and lower-case mz at 9000, which only a search ignoring case, or
    // the exact bytes 6D 7A, find.
    std::vector<unsigned char> bytes(20000, '.');
    const std::vector<int64_t> upper = {100, 7000, 15000};
    for (const int64_t at : upper) {
        bytes[static_cast<size_t>(at)] = 'M';
        bytes[static_cast<size_t>(at) + 1] = 'Z';
    }
    bytes[9000] = 'm';
    bytes[9001] = 'z';
    const std::string path = m_dir.Write("mz.bin", bytes);
    ASSERT_TRUE(Frame().OpenDocumentFile(path));
    m_doc.SetMark(3, true);
    // Ctrl+F opens the dialog with the focus in its text field and no note about changed bytes.
    QTest::keyClick(&View(), Qt::Key_F, Qt::ControlModifier);
    CDlgFindInFile* dlg = Frame().FindDialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->focusWidget(), dlg->TextField());
    EXPECT_FALSE(dlg->ChangedNote()->isVisibleTo(dlg));
    // Enters the text, starts with Return and waits up to 5 s of events for the background scan to
    // end.
    const auto search = [&](const QString& text) {
        dlg->TextField()->setText(text);
        QTest::keyClick(dlg->TextField(), Qt::Key_Return);
        for (int i = 0; i < 500 && dlg->IsBusy(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(dlg->IsBusy());
    };
    // Case ignored, the hits replace the marks; the first hit at or after the page start.
    search(QStringLiteral("mz"));
    // After a search with hits the dialog closes; from page start 0 the first hit is 100, and the
    // lower-case mz at 9000 counts because case is ignored.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{100, 7000, 9000, 15000}));
    EXPECT_EQ(m_doc.m_nPageStart, 100);
    EXPECT_EQ(Status().currentMessage(), QStringLiteral("4 Fundstellen"));
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_MARKS), QStringLiteral("4"));

    // Hex bytes, exactly, added to the marks; from a later page start.
    Frame().OnDateiPosition(8000);
    // The command shows the dialog again with the last text selected.
    ASSERT_TRUE(Frame().RunCommand(ID_IN_DATEI_SUCHEN));
    EXPECT_EQ(dlg->TextField()->selectedText(), QStringLiteral("mz"));
    // The marks now also hold 3; adding keeps it, 4D 5A finds only the upper-case hits, and from
    // 8000 the first hit at or after it is 15000.
    m_doc.SetMark(3, true);
    dlg->HexMode()->setChecked(true);
    dlg->AddMode()->setChecked(true);
    search(QStringLiteral("4D 5A"));
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{3, 100, 7000, 9000, 15000}));
    EXPECT_EQ(m_doc.m_nPageStart, 15000);

    // Nothing at or after the page start: on from the file's start, and the status bar says so.
    Frame().OnDateiPosition(16000);
    ASSERT_TRUE(Frame().RunCommand(ID_IN_DATEI_SUCHEN));
    // From 16000 no hit lies ahead, so the view goes round to 100; replacing removes 3 and 9000.
    dlg->ReplaceMode()->setChecked(true);
    search(QStringLiteral("4D5A"));
    EXPECT_EQ(m_doc.GetMarks(), upper);
    EXPECT_EQ(m_doc.m_nPageStart, 100);
    EXPECT_EQ(Status().currentMessage(),
              QStringLiteral("3 Fundstellen, Suche am Dateianfang fortgesetzt"));

    // No hit at all: the marks and the page stay, also when hits were to replace the marks.
    ASSERT_TRUE(Frame().RunCommand(ID_IN_DATEI_SUCHEN));
    // Replace mode is still on from above, yet no hit leaves the marks untouched.
    search(QStringLiteral("4D5B"));
    EXPECT_EQ(m_doc.GetMarks(), upper);
    EXPECT_EQ(m_doc.m_nPageStart, 100);
    EXPECT_EQ(Status().currentMessage(), QStringLiteral("nicht gefunden"));
    // The note goes at the next key, as a prompt goes.
    QTest::keyClick(&View(), Qt::Key_Right);
    EXPECT_TRUE(Status().currentMessage().isEmpty());
    EXPECT_EQ(Status().IdleText(), QStringLiteral("Bereit"));

    // Bad input stays in the dialog with its message; the marks stay as they are.
    ASSERT_TRUE(Frame().RunCommand(ID_IN_DATEI_SUCHEN));
    // "4G" is not a hex byte.
    search(QStringLiteral("4G"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->Message()->text().isEmpty());
    EXPECT_EQ(m_doc.GetMarks(), upper);
    QTest::keyClick(dlg->TextField(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());

    // One hit, in the singular.
    ASSERT_TRUE(Frame().RunCommand(ID_IN_DATEI_SUCHEN));
    // Still in hex and replace mode, 6D 7A matches only the lower-case bytes at 9000.
    search(QStringLiteral("6D 7A"));
    EXPECT_EQ(m_doc.GetMarks(), std::vector<int64_t>{9000});
    EXPECT_EQ(m_doc.m_nPageStart, 9000);
    EXPECT_EQ(Status().currentMessage(), QStringLiteral("1 Fundstelle"));

    // A changed byte is not searched: the dialog says so.
    m_doc.SetByte(0, 'M');
    ASSERT_TRUE(Frame().RunCommand(ID_IN_DATEI_SUCHEN));
    // The note shows once the document holds an unsaved change.
    EXPECT_TRUE(dlg->ChangedNote()->isVisibleTo(dlg));
    dlg->close();
    EXPECT_TRUE(m_ui.m_errors.empty());
}

// "Anzeigen" in the search dialog on the file that is open: its positions become the marks and
// the view goes to the first.
TEST_F(MainFrameTest, FoundPositionsOfTheOpenFileBecomeItsMarks) {
    ShowActive();
    const std::string path = Open("open.bin", LENGTH);
    m_doc.SetMark(1, true);
    // Reopening the open file with the positions 30000 and 12345 replaces its marks, the 1
    // included, sorts them and goes to the lowest.
    EXPECT_TRUE(Frame().OpenDocumentFile(path, {{}, {30000, 12345}}));
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{12345, 30000}));
    EXPECT_EQ(m_doc.m_nPageStart, 12345);
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_MARKS), QStringLiteral("2"));
    // Without positions the open file keeps its marks and its page.
    EXPECT_TRUE(Frame().OpenDocumentFile(path));
    EXPECT_EQ(m_doc.GetMarks(), (std::vector<int64_t>{12345, 30000}));
    EXPECT_EQ(m_doc.m_nPageStart, 12345);
}

TEST_F(MainFrameTest, PageSizeOfTheBar) {
    ShowActive();
    Open("a.bin", 1000);
    QCheckBox* option = Bar().PageSizeOption();
    QLineEdit* size = Bar().PageSizeField();
    EXPECT_EQ(Bar().Slider()->toolTip(), QStringLiteral("Dateipositionsanzeige"));
    EXPECT_EQ(Bar().PositionField()->toolTip(),
              QStringLiteral("Dateiposition (immer dezimal, Strg+G)"));
    EXPECT_EQ(size->toolTip(), QStringLiteral("Zu verwendende Seitengröße in Byte"));
    EXPECT_EQ(option->toolTip(),
              QStringLiteral("Kennzeichen, ob Seitengröße verwendet werden soll"));
    EXPECT_FALSE(option->isChecked());
    EXPECT_FALSE(size->isEnabled());
    // While the option is off the field is disabled and its text ignored: GetPageSize gives
    // 0xFFFFFFFF.
    size->setText(QStringLiteral("100"));
    EXPECT_EQ(Frame().GetPageSize(), 0xFFFFFFFFu);
    QTest::mouseClick(option, Qt::LeftButton);
    EXPECT_TRUE(size->isEnabled());
    // With the option on: empty or digit-less text gives 0, -1 gives 0xFFFFFFFF, and a number
    // beyond 31 bits stops at 0x7FFFFFFF.
    const std::vector<std::tuple<QString, uint32_t>> rows = {
        {QString(), 0u},
        {QStringLiteral("-1"), 0xFFFFFFFFu},
        {QStringLiteral("x"), 0u},
        {QStringLiteral("99999999999"), 0x7FFFFFFFu},
        {QStringLiteral("100"), 100u},
    };
    for (const auto& [text, expected] : rows) {
        size->setText(text);
        EXPECT_EQ(Frame().GetPageSize(), expected) << text.toStdString();
    }
    // The 100 from the last row makes the next page start at 100.
    ASSERT_TRUE(Frame().RunCommand(ID_NAECHSTE_SEITE));
    EXPECT_EQ(m_doc.m_nPageStart, 100);
}

TEST_F(MainFrameTest, StatusPanesFollowTheDisplayOptions) {
    // Before any file and without showing the window, the panes show 0 at their default widths.
    EXPECT_EQ(Status().IdleText(), QStringLiteral("Bereit"));
    for (auto pane : {CMyStatusBar::PANE_POS, CMyStatusBar::PANE_LEN, CMyStatusBar::PANE_MARKS})
        EXPECT_EQ(Status().PaneText(pane), QStringLiteral("0"));
    EXPECT_EQ(Status().PaneLabel(CMyStatusBar::PANE_POS)->width(), 100);
    EXPECT_EQ(Status().PaneLabel(CMyStatusBar::PANE_LEN)->width(), 100);
    EXPECT_EQ(Status().PaneLabel(CMyStatusBar::PANE_MARKS)->width(), 40);

    struct Row {
        int hex;
        int64_t pos;
        QString posText;
        int64_t length;
        QString lengthText;
        QString posTip;
        QString lengthTip;
    };
    // In hex a position is written as unsigned 64 bits, so -2 is FFFFFFFFFFFFFFFE, while decimal
    // keeps the sign and groups lengths by dots; -1 empties both panes, and each tooltip names the
    // base in use.
    const std::vector<Row> rows = {
        {1, 255, QStringLiteral("FF"), 4294967296LL, QStringLiteral("100000000"),
         QStringLiteral("Aktuelle Dateiposition (Hexadezimal)"),
         QStringLiteral("Dateilänge in Byte (Hexadezimal)")},
        {0, 255, QStringLiteral("255"), 4294967296LL, QStringLiteral("4.294.967.296"),
         QStringLiteral("Aktuelle Dateiposition (Dezimal)"),
         QStringLiteral("Dateilänge in Byte (Dezimal)")},
        {1, -1, QString(), -1, QString(), QStringLiteral("Aktuelle Dateiposition (Hexadezimal)"),
         QStringLiteral("Dateilänge in Byte (Hexadezimal)")},
        {1, -2, QStringLiteral("FFFFFFFFFFFFFFFE"), 0, QStringLiteral("0"),
         QStringLiteral("Aktuelle Dateiposition (Hexadezimal)"),
         QStringLiteral("Dateilänge in Byte (Hexadezimal)")},
        {0, -2, QStringLiteral("-2"), 0, QStringLiteral("0"),
         QStringLiteral("Aktuelle Dateiposition (Dezimal)"),
         QStringLiteral("Dateilänge in Byte (Dezimal)")},
    };
    // Both options go into the profile right before each call, and the next ShowPosition and
    // ShowLength follow them.
    for (const Row& row : rows) {
        m_profile.WriteInt(PROFILE_PARAM, PROFILE_ADR_HEX, row.hex);
        m_profile.WriteInt(PROFILE_PARAM, PROFILE_HEX_LEN, row.hex);
        Frame().ShowPosition(row.pos);
        Frame().ShowLength(row.length);
        EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_POS), row.posText);
        EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_LEN), row.lengthText);
        EXPECT_EQ(Status().PaneToolTip(CMyStatusBar::PANE_POS), row.posTip);
        EXPECT_EQ(Status().PaneToolTip(CMyStatusBar::PANE_LEN), row.lengthTip);
    }
    // The tooltip names the base of the option as it is now, before the pane shows again.
    m_profile.WriteInt(PROFILE_PARAM, PROFILE_ADR_HEX, 1);
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_POS), QStringLiteral("-2"));
    EXPECT_EQ(Status().PaneToolTip(CMyStatusBar::PANE_POS),
              QStringLiteral("Aktuelle Dateiposition (Hexadezimal)"));
    EXPECT_EQ(Status().PaneToolTip(CMyStatusBar::PANE_MARKS),
              QStringLiteral("Anzahl der Markierungen"));
    // -1 empties the marks pane as well.
    Frame().ShowMarkCount(-1);
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_MARKS), QString());
}

// Every number is shown whole, however many digits it has; short ones keep the panes' widths.
// A file that grew past a digit of its length while shown: the next page load takes the new
// length into the bars and the address column, tells the user once, and a resize afterwards
// loads the page as before.
TEST_F(MainFrameTest, GrownFileIsTakenInAtTheNextPage) {
    ShowActive();
    // 4000 bytes need 4 decimal address digits; truncate then grows the file on disk while it is
    // open.
    const std::string path = Open("data", 4000);
    EXPECT_EQ(View().Panes().Layout().GetAdrDigitsDec(), 4);
    ASSERT_EQ(::truncate(path.c_str(), 40000), 0);
    // Going to the end loads a page and finds 40000 bytes: one message with new and old length,
    // the length pane and 5 address digits, and the page a full page before the new end.
    ASSERT_TRUE(Frame().RunCommand(ID_DATEIENDE));
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_NE(m_ui.m_messages[0].find("40.000 Byte (zuvor 4.000 Byte)"), std::string::npos);
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_LEN), QStringLiteral("40.000"));
    EXPECT_EQ(View().Panes().Layout().GetAdrDigitsDec(), 5);
    EXPECT_EQ(m_doc.m_nPageStart, 40000 - View().GetPageBytes());
    EXPECT_EQ(m_doc.m_nPageBytes, View().GetPageBytes());
    EXPECT_FALSE(Enabled(ID_NAECHSTE_SEITE));

    ASSERT_EQ(::truncate(path.c_str(), 100000), 0);
    // A resize lays the page out and loads it again, which notices the second growth: a second
    // message and 6 digits.
    Frame().resize(Frame().width() - 40, Frame().height() - 40);
    QApplication::processEvents();
    EXPECT_EQ(m_ui.m_messages.size(), 2u);
    EXPECT_EQ(View().Panes().Layout().GetAdrDigitsDec(), 6);
    EXPECT_EQ(m_doc.m_nPageBytes, View().GetPageBytes());
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_LEN), QStringLiteral("100.000"));
}

TEST_F(MainFrameTest, StatusPanesFitTheirLongestNumbers) {
    struct Row {
        CMyStatusBar::Pane pane;
        int hex;
        int64_t value;
        QString text;
    };
    // Numbers far wider than the default panes; each label must grow until its whole text fits.
    const std::vector<Row> rows = {
        {CMyStatusBar::PANE_MARKS, 0, 13107200, QStringLiteral("13.107.200")},
        {CMyStatusBar::PANE_MARKS, 0, INT64_MAX, QStringLiteral("9.223.372.036.854.775.807")},
        {CMyStatusBar::PANE_LEN, 0, INT64_MAX, QStringLiteral("9.223.372.036.854.775.807")},
        {CMyStatusBar::PANE_LEN, 1, INT64_MAX, QStringLiteral("7FFFFFFFFFFFFFFF")},
        {CMyStatusBar::PANE_POS, 0, INT64_MIN, QStringLiteral("-9.223.372.036.854.775.808")},
        {CMyStatusBar::PANE_POS, 1, -2, QStringLiteral("FFFFFFFFFFFFFFFE")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        m_profile.WriteInt(PROFILE_PARAM, PROFILE_ADR_HEX, row.hex);
        m_profile.WriteInt(PROFILE_PARAM, PROFILE_HEX_LEN, row.hex);
        switch (row.pane) {
        case CMyStatusBar::PANE_POS:
            Frame().ShowPosition(row.value);
            break;
        case CMyStatusBar::PANE_LEN:
            Frame().ShowLength(row.value);
            break;
        case CMyStatusBar::PANE_MARKS:
            Frame().ShowMarkCount(row.value);
            break;
        }
        const QLabel* label = Status().PaneLabel(row.pane);
        EXPECT_EQ(label->text(), row.text);
        // contentsRect leaves out the margins, so the text's advance must fit inside them.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(row.text));
    }
    // Short numbers afterwards bring the panes back to their default widths.
    Frame().ShowPosition(255);
    Frame().ShowLength(4096);
    Frame().ShowMarkCount(99);
    EXPECT_EQ(Status().PaneLabel(CMyStatusBar::PANE_POS)->width(), 100);
    EXPECT_EQ(Status().PaneLabel(CMyStatusBar::PANE_LEN)->width(), 100);
    EXPECT_EQ(Status().PaneLabel(CMyStatusBar::PANE_MARKS)->width(), 40);
}

TEST_F(MainFrameTest, MenusToolbarAndPrompts) {
    QStringList menus;
    for (QAction* menu : Frame().menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"),
                                  QStringLiteral("&Ansicht"), QStringLiteral("&Navigation"),
                                  QStringLiteral("&Markieren"), QStringLiteral("&?")}));
    QStringList edit;
    // Item 1 of the menu bar is Bearbeiten; separators are written as "-" so the grouping is
    // checked too.
    for (QAction* item : Frame().menuBar()->actions().at(1)->menu()->actions())
        edit << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(edit,
              (QStringList{QStringLiteral("&Rückgängig\tStrg+Z"),
                           QStringLiteral("&Wiederholen\tStrg+Y"), QStringLiteral("-"),
                           QStringLiteral("&Kopieren\tStrg+C"), QStringLiteral("Kopieren a&ls"),
                           QStringLiteral("&Einfügen\tStrg+V"), QStringLiteral("E&infügen als"),
                           QStringLiteral("-"), QStringLiteral("&Alles auswählen\tStrg+A"),
                           QStringLiteral("&Bereich auswählen …\tStrg+E"),
                           QStringLiteral("&Von Markierung bis Markierung"), QStringLiteral("-"),
                           QStringLiteral("Bereich &speichern unter …"),
                           QStringLiteral("&Prüfsummen …")}));
    QStringList copyAs;
    // Counting separators, item 4 of Bearbeiten is "Kopieren als" and item 6 "Einfügen als".
    for (QAction* item :
         Frame().menuBar()->actions().at(1)->menu()->actions().at(4)->menu()->actions())
        copyAs << item->text();
    EXPECT_EQ(copyAs, (QStringList{QStringLiteral("&Hex"), QStringLiteral("&Text"),
                                   QStringLiteral("&C-Array"), QStringLiteral("&Base64"),
                                   QStringLiteral("&Python bytes")}));
    QStringList pasteAs;
    for (QAction* item :
         Frame().menuBar()->actions().at(1)->menu()->actions().at(6)->menu()->actions())
        pasteAs << item->text();
    EXPECT_EQ(pasteAs, (QStringList{QStringLiteral("&Hex"), QStringLiteral("&Text"),
                                    QStringLiteral("&Base64")}));
    EXPECT_EQ(Frame().Action(ID_EDIT_REDO)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    QStringList file;
    for (QAction* item : Frame().menuBar()->actions().constFirst()->menu()->actions())
        file << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(file, (QStringList{QStringLiteral("Ö&ffnen …\tStrg+O"),
                                 QStringLiteral("Speichern &unter …"), QStringLiteral("-"),
                                 QStringLiteral("&Vergleichen mit …"),
                                 QStringLiteral("Vergleich b&eenden"), QStringLiteral("-"),
                                 QStringLiteral("&Suchen …"), QStringLiteral("-"),
                                 QStringLiteral("&Parameter …"), QStringLiteral("-"),
                                 QStringLiteral("&Letzte Datei"), QStringLiteral("-"),
                                 QStringLiteral("&Beenden")}));
    QStringList navigation;
    for (QAction* item : Frame().menuBar()->actions().at(3)->menu()->actions())
        navigation << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(navigation, (QStringList{QStringLiteral("Datei&anfang\tPos1"),
                                       QStringLiteral("&vorhergehende Seite\tBild aufwärts"),
                                       QStringLiteral("&nächste Seite\tBild abwärts"),
                                       QStringLiteral("Datei&ende\tEnde"), QStringLiteral("-"),
                                       QStringLiteral("&Gehe zu Position …\tStrg+G"),
                                       QStringLiteral("&In Datei suchen …\tStrg+F")}));
    // The key names as Qt's German translation writes them.
    EXPECT_EQ(Frame().Action(ID_MARKIERUNG)->text(),
              QStringLiteral("&Markierung setzen oder entfernen\tLeertaste"));
    EXPECT_EQ(Frame().Action(ID_MARKIERUNG)->toolTip(),
              QStringLiteral("Markierung setzen oder entfernen (Leertaste)"));
    EXPECT_EQ(Frame().Action(ID_APP_EXIT)->statusTip(),
              QStringLiteral("Verlässt die Anwendung; fragt, ob Dokumente gespeichert werden "
                             "sollen."));
    EXPECT_EQ(Frame().Action(ID_POSITION_EINGEBEN)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(Frame().Action(ID_FILE_OPEN)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(Frame().Action(ID_DATEIANFANG)->shortcut(), QKeySequence(Qt::Key_Home));

    std::vector<int> buttons;
    // Maps each toolbar action back to its id; separators match no command and stay 0, marking the
    // groups in the expected list.
    for (QAction* action : Frame().ToolBar()->actions()) {
        int id = 0;
        for (int candidate : ALL_COMMANDS)
            if (Frame().Action(candidate) == action)
                id = candidate;
        buttons.push_back(id);
    }
    EXPECT_EQ(buttons,
              (std::vector<int>{ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_PARAMETER, 0, ID_DATEIANFANG,
                                ID_VORHERIGE_SEITE, ID_NAECHSTE_SEITE, ID_DATEIENDE, 0,
                                ID_MARK_ERSTE, ID_MARK_VORHERIGE, ID_MARK_NAECHSTE, ID_MARK_LETZTE,
                                ID_MARKIERUNG, 0, ID_ZEIGE_POSITION, 0, ID_APP_ABOUT}));

    // The window must be shown for status tips and mouse events on the toolbar.
    ShowActive();
    QAction* next = Frame().Action(ID_MARK_NAECHSTE);
    EXPECT_EQ(next->toolTip(), QStringLiteral("Zur nächsten Markierung (F3)"));
    // An action's status tip goes to the status bar; a fresh empty action clears it.
    next->showStatusText(Frame().menuBar());
    EXPECT_EQ(Status().currentMessage(), QStringLiteral("Zur nächsten Markierung"));
    QAction().showStatusText(Frame().menuBar());
    EXPECT_EQ(Status().currentMessage(), QString());

    // A toolbar button shows its prompt while it is held down, not while the mouse passes.
    QWidget* button = Frame().ToolBar()->widgetForAction(Frame().Action(ID_PARAMETER));
    QTest::mouseMove(button);
    EXPECT_EQ(Status().currentMessage(), QString());
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(Status().currentMessage(), QStringLiteral("Parametereinstellung"));
    // The release runs the command: its modal sheet is closed again as soon as it shows.
    QTimer::singleShot(0, &Frame(), [] {
        if (QWidget* sheet = QApplication::activeModalWidget())
            sheet->close();
    });
    // The timer queued above fires inside the sheet's modal loop and closes it, so mouseRelease
    // returns.
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(Status().currentMessage(), QString());
}

// Every item of every menu, the menu bar's included, has a letter of its own to reach it with
// Alt: exactly one, and no other item of its menu has the same.
TEST_F(MainFrameTest, EveryMenuItemHasALetterOfItsOwn) {
    std::vector<QMenu*> menus;
    // Walks a menu and its submenus recursively. For each visible item, the text before the tab,
    // less escaped "&&", must hold one & followed by a letter, digit or "?". That character,
    // lower-cased, may not repeat within the same menu.
    std::function<void(const QList<QAction*>&, const QString&)> check =
        [&](const QList<QAction*>& items, const QString& where) {
            std::set<QChar> letters;
            for (QAction* item : items) {
                if (item->isSeparator() || !item->isVisible())
                    continue;
                const QString text = item->text().section(u'\t', 0, 0);
                SCOPED_TRACE((where + QStringLiteral(" / ") + text).toStdString());
                // "&&" stands for a literal ampersand, as in a recent file named "a b&c.bin", and
                // is no mnemonic.
                const QString plain = QString(text).replace(QStringLiteral("&&"), QString());
                ASSERT_EQ(plain.count(u'&'), 1);
                const qsizetype at = plain.indexOf(u'&');
                ASSERT_LT(at + 1, plain.size());
                const QChar letter = plain.at(at + 1).toLower();
                EXPECT_TRUE(letter.isLetterOrNumber() || letter == u'?');
                EXPECT_TRUE(letters.insert(letter).second)
                    << "twice: " << QString(letter).toStdString();
                if (item->menu() != nullptr)
                    check(item->menu()->actions(), text);
            }
        };
    check(Frame().menuBar()->actions(), QStringLiteral("Menüleiste"));
    // Also with recent files in the "Datei" menu.
    ShowActive();
    // Two opens put two numbered recent-file entries into Datei, which must still keep letters
    // apart.
    Open("a.bin", 100);
    Open("b.bin", 100);
    check(Frame().menuBar()->actions().constFirst()->menu()->actions(), QStringLiteral("Datei"));
}

// A jump (a page key, a mark, a typed position) ends the choice; with Shift the choice grows
// from its anchor, or from the caret, to where the caret now stands.
TEST_F(MainFrameTest, JumpsEndTheChoiceOrGrowItWithShift) {
    ShowActive();
    OpenPages("a.bin");
    // One mark 7 bytes into page 3 and one 100 bytes before the end; F3 from page 0 reaches the
    // first.
    m_doc.SetMark(3 * m_nPage + 7, true);
    m_doc.SetMark(LENGTH - 100, true);
    struct JumpCase {
        const char* what;
        std::function<void()> jump;
        int64_t caret;
        bool extend;
    };
    // Builds a jump that sends one key, with its modifiers, to the view.
    const auto key = [this](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        return [this, k, mods] { QTest::keyClick(&View(), k, mods); };
    };
    // Ctrl+G selects the field's text, the typed 1000 replaces it, and Return goes there with or
    // without Shift.
    const auto typed = [this](Qt::KeyboardModifiers mods) {
        return [this, mods] {
            QTest::keyClick(&View(), Qt::Key_G, Qt::ControlModifier);
            QTest::keyClicks(Bar().PositionField(), QStringLiteral("1000"));
            QTest::keyClick(Bar().PositionField(), Qt::Key_Return, mods);
        };
    };
    // Shift+F3 and Shift+Return grow the choice to the caret; F3, Page Down, a plain Return and
    // the menu's last mark end it.
    const JumpCase cases[] = {
        {"F3", key(Qt::Key_F3), 3 * m_nPage + 7, false},
        {"Shift+F3", key(Qt::Key_F3, Qt::ShiftModifier), 3 * m_nPage + 7, true},
        {"page down", key(Qt::Key_PageDown), m_nPage, false},
        {"Ctrl+G", typed({}), 1000, false},
        {"Ctrl+G, Shift+Return", typed(Qt::ShiftModifier), 1000, true},
        {"the last mark from the menu", [this] { Frame().RunCommand(ID_MARK_LETZTE); },
         LENGTH - 100, false},
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts alike: page 0 loaded and announced, caret in hex cell 5, then two
        // Shift+Right choose 5 to 7.
        ASSERT_TRUE(m_doc.MoveToPosition(0, true));
        m_doc.UpdateAllViews(HINT_PAGE_LOADED);
        ClickField({CFieldRef::Kind::Hex, 5});
        QTest::keyClick(&View(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&View(), Qt::Key_Right, Qt::ShiftModifier);
        // A keyboard lets Shift go without it; QTest's release still carries it.
        QTest::keyRelease(&View(), Qt::Key_Shift);
        ASSERT_EQ(View().Selection(), CSelection(5, 7));
        // Refreshes the commands so the jump's shortcut is enabled.
        Idle();
        c.jump();
        // CaretFilePos is the caret's byte in the file, whichever page shows.
        EXPECT_EQ(View().Panes().CaretFilePos(), c.caret);
        if (c.extend) {
            // With Shift the choice runs from its anchor 5 to the new caret.
            EXPECT_EQ(View().Selection(), CSelection(5, c.caret));
        } else {
            EXPECT_TRUE(View().Selection().IsEmpty());
        }
    }
}

// "Adressen hexadezimal" in "Ansicht" switches the addresses and positions, kept in the profile;
// decimal is the default.
TEST_F(MainFrameTest, AddressesInHexadecimalFromTheViewMenu) {
    ShowActive();
    Open("a.bin", 5000);
    // The second line's address, kept in decimal to compare with after switching back.
    const CEditField& address = *View().Panes().Field({CFieldRef::Kind::Adr, 1});
    const QString decimal = QString::fromStdU32String(address.GetWindowText());
    Idle();
    EXPECT_FALSE(Frame().Action(ID_ADRESSEN_HEX)->isChecked());
    for (const int hex : {1, 0}) {
        SCOPED_TRACE(hex);
        // Each run toggles: first to hex (1), then back to decimal (0), both kept in the profile.
        ASSERT_TRUE(Frame().RunCommand(ID_ADRESSEN_HEX));
        EXPECT_EQ(m_profile.GetInt(PROFILE_PARAM, PROFILE_ADR_HEX, -1), hex);
        EXPECT_EQ(Frame().Action(ID_ADRESSEN_HEX)->isChecked(), hex != 0);
        const int64_t second = View().Panes().Layout().GetBytesPerLine();
        // The second line's address is one line's worth of bytes, written in the current base with
        // 4 digits.
        EXPECT_EQ(View().Panes().Field({CFieldRef::Kind::Adr, 1})->GetWindowText(),
                  CViewPanes::AddressText(second, hex != 0, 4));
        EXPECT_EQ(Status().PaneToolTip(CMyStatusBar::PANE_POS),
                  hex != 0 ? QStringLiteral("Aktuelle Dateiposition (Hexadezimal)")
                           : QStringLiteral("Aktuelle Dateiposition (Dezimal)"));
    }
    EXPECT_EQ(
        QString::fromStdU32String(View().Panes().Field({CFieldRef::Kind::Adr, 1})->GetWindowText()),
        decimal);
}

// The toolbar and the position bar show whole at any width from 800 pixels on: side by side
// where they fit, else the position bar on a row of its own, as the bands of a rebar wrap.
TEST_F(MainFrameTest, TheToolbarFitsAt800Pixels) {
    ShowActive();
    // `both` is the width the two bars need side by side. At each width every bar must end inside
    // the window at its full hinted width, with no overflow button shown.
    const int both =
        Frame().ToolBar()->sizeHint().width() + Frame().PositionBand()->sizeHint().width();
    for (const int width : {800, both + 40}) {
        SCOPED_TRACE(width);
        Frame().resize(width, 600);
        QApplication::processEvents();
        for (QToolBar* bar : {Frame().ToolBar(), Frame().PositionBand()}) {
            SCOPED_TRACE(bar->objectName().toStdString());
            EXPECT_LE(bar->geometry().right(), Frame().width());
            EXPECT_GE(bar->width(), bar->sizeHint().width());
            for (QToolButton* more :
                 bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
                EXPECT_FALSE(more->isVisible());
        }
        // The position band starts a row of its own exactly when the width is below `both`.
        EXPECT_EQ(Frame().toolBarBreak(Frame().PositionBand()), width < both);
    }
}

TEST_F(MainFrameTest, ToolbarAndStatusBarCanBeHidden) {
    ShowActive();
    for (auto [id, bar] : {std::pair<int, QWidget*>{ID_VIEW_TOOLBAR, Frame().ToolBar()},
                           std::pair<int, QWidget*>{ID_VIEW_STATUS_BAR, Frame().StatusBar()}}) {
        // The checked state comes from the idle pass, so it is refreshed before each look;
        // triggering hides or shows the bar at once.
        Idle();
        EXPECT_TRUE(Frame().Action(id)->isChecked());
        Frame().Action(id)->trigger();
        EXPECT_FALSE(bar->isVisible());
        Idle();
        EXPECT_FALSE(Frame().Action(id)->isChecked());
        Frame().Action(id)->trigger();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(Frame().Action(id)->isChecked());
    }
}

TEST_F(MainFrameTest, ClipboardKeysWorkInThePositionFieldOnly) {
    ShowActive();
    Open("a.bin", 1000);
    QApplication::clipboard()->setText(QStringLiteral("77"));
    QLineEdit* field = Bar().PositionField();
    field->setFocus();
    field->clear();
    // Ctrl+V goes to the field's own paste, not the document's paste command.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("77"));
}

TEST_F(MainFrameTest, TitleAndTheUnsavedChangesQuestion) {
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Unbenannt - Pyxwell"));
    const std::string first = Open("erste.bin", 1000);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("erste.bin - Pyxwell"));
    // An unsaved change makes opening another file, and closing, ask first.
    m_doc.SetByte(1, 0);

    // The same file again: nothing is asked, nothing reloaded.
    EXPECT_TRUE(Frame().OpenDocumentFile(first));
    EXPECT_TRUE(m_ui.m_questions.empty());
    EXPECT_TRUE(m_doc.HasChanges());

    const std::string second = m_dir.Write("zweite.bin", Pattern(10));
    // Cancel refuses the open and keeps the changed file; No discards the changes and opens the
    // 10-byte file.
    m_ui.m_answer = IDocUi::Answer::Cancel;
    EXPECT_FALSE(Frame().OpenDocumentFile(second));
    EXPECT_EQ(m_ui.m_questions.size(), 1u);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("erste.bin - Pyxwell"));
    m_ui.m_answer = IDocUi::Answer::No;
    EXPECT_TRUE(Frame().OpenDocumentFile(second));
    EXPECT_EQ(m_ui.m_questions.size(), 2u);
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("zweite.bin - Pyxwell"));
    EXPECT_EQ(m_doc.m_nFileLength, 10);

    // Closing asks too: the changes exist nowhere else.
    m_doc.SetByte(1, 0);
    m_ui.m_answer = IDocUi::Answer::Cancel;
    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(m_ui.m_questions.size(), 3u);
    EXPECT_TRUE(m_doc.HasChanges());
    m_ui.m_answer = IDocUi::Answer::No;
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(m_ui.m_questions.size(), 4u);
}

TEST_F(MainFrameTest, OpenCommandUsesTheDialogAndTheRecentList) {
    // A name with a space and & checks the recent menu's escaping, where & becomes &&.
    m_ui.m_strOpenPath = m_dir.Write("a b&c.bin", Pattern(10));
    ASSERT_TRUE(Frame().RunCommand(ID_FILE_OPEN));
    EXPECT_EQ(m_doc.GetPathName(), m_ui.m_strOpenPath);
    const std::string second = Open("zwei.bin", 20);
    ASSERT_EQ(Frame().RecentFileActions().size(), 2u);
    // Newest first, each entry numbered with its own mnemonic.
    EXPECT_EQ(Frame().RecentFileActions()[0]->text().left(3), QStringLiteral("&1 "));
    EXPECT_TRUE(Frame().RecentFileActions()[0]->text().endsWith(QStringLiteral("zwei.bin")));
    EXPECT_TRUE(Frame().RecentFileActions()[1]->text().endsWith(QStringLiteral("a b&&c.bin")));
    EXPECT_EQ(Frame().RecentFileActions()[1]->statusTip(),
              QStringLiteral("Öffnet dieses Dokument."));

    // Entry 1 reopens the first file and moves it to the front.
    Frame().RecentFileActions()[1]->trigger();
    EXPECT_EQ(m_doc.m_nFileLength, 10);
    EXPECT_EQ(Frame().RecentFiles()[0], m_ui.m_strOpenPath);

    // An entry whose file is gone says so and leaves the list.
    ASSERT_EQ(::unlink(second.c_str()), 0);
    // Entry 1 is now zwei.bin, deleted just above.
    Frame().RecentFileActions()[1]->trigger();
    ASSERT_EQ(m_ui.m_messages.size(), 1u);
    EXPECT_EQ(m_ui.m_messages[0], "Die Datei " + second + " existiert nicht mehr.");
    EXPECT_EQ(Frame().RecentFiles().Count(), 1u);
    EXPECT_EQ(Frame().RecentFileActions().size(), 1u);
    EXPECT_EQ(m_doc.m_nFileLength, 10);

    // The list is kept in the profile when the window closes.
    EXPECT_TRUE(Frame().close());
    // Only File1 is written; the gone file left no entry.
    EXPECT_EQ(m_profile.GetString("Recent File List", "File1", ""), m_ui.m_strOpenPath);
    EXPECT_EQ(m_profile.GetString("Recent File List", "File2", ""), "");
    // A new frame on the same profile reads the one entry back.
    CMainFrame again(m_doc, m_ui, m_profile);
    ASSERT_EQ(again.RecentFileActions().size(), 1u);
}

TEST_F(MainFrameTest, DroppedFilesOpenOneAfterTheOther) {
    ShowActive();
    QList<QUrl> urls;
    for (const char* name : {"eins.bin", "zwei.bin", "drei.bin"})
        urls << QUrl::fromLocalFile(QString::fromStdString(m_dir.Write(name, Pattern(30))));
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = Frame().rect().center();
    // The drag is accepted for local file URLs, and the drop opens them in order, each replacing
    // the last.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The checks follow an idle pass, letting any opening the drop queued run.
    Idle();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("drei.bin - Pyxwell"));
    ASSERT_EQ(Frame().RecentFiles().Count(), 3u);
    // The first dropped file was opened first and so is the oldest entry.
    EXPECT_EQ(Frame().RecentFiles()[2], m_dir.File("eins.bin"));
}

TEST_F(MainFrameTest, PlacementIsWrittenOnCloseAndAppliedAtStart) {
    Frame().setGeometry(QRect(40, 50, 600, 400));
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    // A normal window writes its rectangle and maximize 0 on close.
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_X, 0), 40);
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_Y, 0), 50);
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_CX, 0), 600);
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_CY, 0), 400);
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_MAXIMIZE, -1), 0);

    {
        CMainFrame second(m_doc, m_ui, m_profile);
        EXPECT_EQ(second.geometry(), QRect(40, 50, 600, 400));
        // Maximized, it records 1 for maximize while the stored width stays the normal 600.
        second.showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
        EXPECT_TRUE(second.close());
    }
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_MAXIMIZE, -1), 1);
    EXPECT_EQ(m_profile.GetInt(PROFILE_WINDOW, PROFILE_CX, 0), 600);

    // Smaller than the least size: the window keeps the least size.
    m_profile.WriteInt(PROFILE_WINDOW, PROFILE_CX, 100);
    m_profile.WriteInt(PROFILE_WINDOW, PROFILE_CY, 100);
    // A stored 100 by 100 is below the least size, which the new frame keeps.
    CMainFrame third(m_doc, m_ui, m_profile);
    EXPECT_EQ(third.size(), QSize(474, 300));
}

// Closing says when the settings could not be written, and closes all the same.
TEST_F(MainFrameTest, ProfileThatCannotBeWrittenIsReportedOnClose) {
    // The first close writes the test's own profile without complaint.
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(m_ui.m_messages.empty());
    const std::string path = m_dir.File("fehlt/pyxwell.ini");
    // The directory "fehlt" is never created, so nothing can be written there.
    CProfileStore unwritable(path);
    CMainFrame frame(m_doc, m_ui, unwritable);
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(m_ui.m_messages, std::vector<std::string>{"Die Einstellungen konnten nicht in " +
                                                        path + " gespeichert werden."});
}

TEST_F(MainFrameTest, ClosingRewritesTheProfileOnce) {
    // A large profile of another program's sections, as some users have them.
    std::string large = "[Fremd]\n";
    for (int i = 0; i < 20000; ++i)
        large += "Schluessel" + std::to_string(i) + "=" + std::string(40, 'w') + "\n";
    // The profile file exists with 20000 keys of another section before the frame writes to it.
    m_dir.Write("pyxwell.ini", large);
    ASSERT_TRUE(Frame().OpenDocumentFile(m_dir.Write("eins.bin", Pattern(10))));
    ASSERT_TRUE(Frame().OpenDocumentFile(m_dir.Write("zwei.bin", Pattern(10))));

    // Watches the directory for files moved into it; each move onto pyxwell.ini counts as one
    // rewrite.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, m_dir.Path().c_str(), IN_MOVED_TO), 0);
    EXPECT_TRUE(Frame().close());
    int rewrites = 0;
    alignas(inotify_event) char events[64 * 1024];
    // The watch does not block, so read stops at -1 once the queued events are used up; each
    // record is the header plus `len` bytes of name.
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* p = events; p < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 &&
                std::string(event->name) == "pyxwell.ini")
                ++rewrites;
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(rewrites, 1);
    // The last opened file heads the list, and the other section's last key survives the rewrite.
    EXPECT_EQ(m_profile.GetString("Recent File List", "File1", ""), m_dir.File("zwei.bin"));
    EXPECT_EQ(m_profile.GetString("Fremd", "Schluessel19999", ""), std::string(40, 'w'));
}

TEST_F(MainFrameTest, AnyStoredRectangleGivesAWindowOnTheScreen) {
    const QRect area = Frame().screen()->availableGeometry();
    // Rectangles far off screen, of the largest int size, and near both int limits must all give a
    // window inside the available area.
    for (const auto& stored :
         {std::array{5000, 5000, 800, 600}, std::array{0, 0, 2147483647, 2147483647},
          std::array{2147483000, -2147483000, 1000, 1000}}) {
        SCOPED_TRACE(stored[0]);
        m_profile.WriteInt(PROFILE_WINDOW, PROFILE_X, stored[0]);
        m_profile.WriteInt(PROFILE_WINDOW, PROFILE_Y, stored[1]);
        m_profile.WriteInt(PROFILE_WINDOW, PROFILE_CX, stored[2]);
        m_profile.WriteInt(PROFILE_WINDOW, PROFILE_CY, stored[3]);
        CMainFrame frame(m_doc, m_ui, m_profile);
        EXPECT_TRUE(area.contains(frame.geometry()))
            << frame.geometry().x() << "," << frame.geometry().y() << " "
            << frame.geometry().width() << "x" << frame.geometry().height();
    }
}

TEST_F(MainFrameTest, WithoutAStoredRectangleTheWindowSystemChooses) {
    EXPECT_GE(Frame().width(), 474);
    EXPECT_GE(Frame().height(), 300);
    EXPECT_EQ(Frame().minimumSize(), QSize(474, 300));
}

// ---- The dialogs the frame opens ----

// The inspector's field `name`, or a marker when the inspector is gone.
QString InspectorField(CMainFrame& frame, const char* name) {
    // Null once the inspector has closed and been deleted.
    CDlgAltDar* dlg = frame.ValueInspector();
    if (dlg == nullptr)
        return QStringLiteral("<no inspector>");
    const auto* label = dlg->findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

TEST_F(MainFrameTest, ValueInspectorComesWithItsCommandAndFollowsThePosition) {
    ShowActive();
    Open("data.bin", 1000);
    ASSERT_TRUE(Frame().RunCommand(ID_ALT_DARSTELLUNG));
    CDlgAltDar* first = Frame().ValueInspector();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // The inspector opens without taking the activation from the main window.
    EXPECT_EQ(QApplication::activeWindow(), &Frame());
    Frame().UpdateCommandUi();
    EXPECT_TRUE(Frame().Action(ID_ALT_DARSTELLUNG)->isChecked());
    // No position has been shown yet, so the hex field is empty.
    EXPECT_EQ(InspectorField(Frame(), "IDC_HEX"), QString());

    // The status bar's position goes to the inspector too, -1 included.
    Frame().ShowPosition(255);
    EXPECT_EQ(InspectorField(Frame(), "IDC_DATEI_POS"), QStringLiteral("255"));
    EXPECT_EQ(InspectorField(Frame(), "IDC_HEX"), QStringLiteral("FF"));
    Frame().ShowPosition(-1);
    EXPECT_EQ(InspectorField(Frame(), "IDC_HEX"), QString());

    // A second command keeps the window and empties its fields.
    Frame().ShowPosition(3);
    ASSERT_TRUE(Frame().RunCommand(ID_ALT_DARSTELLUNG));
    EXPECT_EQ(Frame().ValueInspector(), first);
    EXPECT_EQ(InspectorField(Frame(), "IDC_HEX"), QString());

    // Escape closes the inspector; flushing the deferred deletes lets the frame see it gone.
    QTest::keyClick(first, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frame().ValueInspector(), nullptr);
    Frame().UpdateCommandUi();
    EXPECT_FALSE(Frame().Action(ID_ALT_DARSTELLUNG)->isChecked());
    Frame().ShowPosition(3);
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_POS), QStringLiteral("3"));

    // The command makes a new window, placed anew.
    ASSERT_TRUE(Frame().RunCommand(ID_ALT_DARSTELLUNG));
    ASSERT_NE(Frame().ValueInspector(), nullptr);
    const QRect main = Frame().frameGeometry();
    const QRect own = Frame().ValueInspector()->frameGeometry();
    // Placed anew: its right edge on the main window's and its bottom BOTTOM_GAP above the main
    // window's bottom.
    EXPECT_EQ(own.x() + own.width(), main.x() + main.width());
    EXPECT_EQ(own.y() + own.height(), main.y() + main.height() - CDlgAltDar::BOTTOM_GAP);
}

// Runs `command`, whose handler shows a modal dialog, and hands that dialog to `act` while it
// is open; `act` must close it.
void WithModal(CMainFrame& frame, int command, const std::function<void(QWidget*)>& act) {
    bool seen = false;
    // Queued before the command, the timer fires inside the dialog's modal loop; `seen` proves a
    // modal window was up, and RunCommand returns only after `act` closed it.
    QTimer::singleShot(0, &frame, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = modal != nullptr;
        if (modal != nullptr)
            act(modal);
    });
    EXPECT_TRUE(frame.RunCommand(command));
    EXPECT_TRUE(seen);
}

TEST_F(MainFrameTest, ParameterSheetAppliesTheOptionsAtOnce) {
    ShowActive();
    Open("data.bin", 1000);
    Hints().clear();
    WithModal(Frame(), ID_PARAMETER, [](QWidget* modal) {
        auto* sheet = qobject_cast<CSheetParam*>(modal);
        ASSERT_NE(sheet, nullptr);
        // HexLen switches lengths to hex: 1000 then shows as 3E8.
        QTest::mouseClick(sheet->findChild<QCheckBox*>(QStringLiteral("HexLen")), Qt::LeftButton);
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
    });
    EXPECT_EQ(m_profile.GetInt(PROFILE_PARAM, PROFILE_HEX_LEN, 0), 1);
    ASSERT_FALSE(Hints().empty());
    EXPECT_EQ(Hints().front(), HINT_OPTIONS_CHANGED);
    // Exactly one options hint, and it comes first.
    EXPECT_EQ(std::count(Hints().begin(), Hints().end(), HINT_OPTIONS_CHANGED), 1);
    EXPECT_EQ(Status().PaneText(CMyStatusBar::PANE_LEN), QStringLiteral("3E8"));
}

// Options that the sheet could not write are reported in the window's message box.
TEST_F(MainFrameTest, ParameterSheetReportsAProfileThatCannotBeWritten) {
    const std::string path = m_dir.File("fehlt/pyxwell.ini");
    CProfileStore unwritable(path);
    CMainFrame frame(m_doc, m_ui, unwritable);
    WithModal(frame, ID_PARAMETER, [](QWidget* modal) {
        // Changing AdrHex makes the sheet write the profile, which fails in the missing directory.
        QTest::mouseClick(modal->findChild<QCheckBox*>(QStringLiteral("AdrHex")), Qt::LeftButton);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
    });
    EXPECT_EQ(m_ui.m_messages, std::vector<std::string>{"Die Einstellungen konnten nicht in " +
                                                        path + " gespeichert werden."});
}

TEST_F(MainFrameTest, AboutBoxShowsTheProgramsVersion) {
    WithModal(Frame(), ID_APP_ABOUT, [](QWidget* modal) {
        auto* about = qobject_cast<CAboutDlg*>(modal);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("Info über Pyxwell"));
        const auto* version = about->findChild<QLabel*>(QStringLiteral("Version"));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), QStringLiteral("2,0,1,1"));
        about->accept();
    });
}

} // namespace
