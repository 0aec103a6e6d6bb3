/*
 * Drives the search dialog through its real Qt window in GoogleTest cases. A fixture builds a
 * CDlgSearch on a fake opener and a profile store in a temporary directory, fills controls found
 * by object name, clicks buttons and pumps the event loop until the dialog reports idle. Name
 * searches, ASCII and hex content searches, sorting, stopping, closing, error reporting and field
 * input rules are all checked through the list model's rows and the controls' states. Content
 * scans can be held at their start by an injected gate, so a case can change files or stop between
 * the walk and the scan. Message boxes are replaced by a callback that records their text, so
 * errors show up as strings and not as modal windows.
 */
#include "search/ISearchFrame.h"
#include "doc/CPyxwellDoc.h"
#include "platform/CProfileStore.h"
#include "search/CDlgSearch.h"
#include "search/CDlgSearchWnd.h"
#include "search/CEditHexSuch.h"
#include "search/CNeuListCtrl.h"
#include "search/CScannedFiles.h"
#include "search/CSuchen.h"
#include "search/CSearchState.h"
#include "search/SearchHit.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <chrono>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Records what the dialog asks to open, with the marks it hands over; opens the file in a
// real document when it has one.
class CFakeOpener : public ISearchFrame {
public:
    // Records the path and a copy of the positions before the marks are moved on to the document;
    // returns true in every case, so the dialog sees each open as a success.
    bool OpenDocumentFile(const std::string& path, OpenMarks marks) override {
        m_paths.push_back(path);
        // marks is a named parameter, so this copies arPositions; the move into the document only
        // comes after it.
        m_marks.push_back(marks.arPositions);
        if (m_pDoc != nullptr)
            m_pDoc->OpenDocumentFile(path, std::move(marks));
        return true;
    }

    // Stays null unless a case sets it; without a document, only the path and the marks are
    // recorded.
    CPyxwellDoc* m_pDoc = nullptr;
    std::vector<std::string> m_paths;
    std::vector<std::vector<int64_t>> m_marks;
};

// Holds every scan of the content pass at its start until the test opens the gate or the pass
// is being stopped; the scan itself is the real one.
class CScanGate {
public:
    // The lambda holds this, so the gate must outlive any pass that uses this scanner; each case
    // declares its gate in a scope that lasts until the pass has ended or the dialog is destroyed.
    CDlgSearch::ScanFn Scanner() {
        return [this](const std::string& path, const ContentPattern& pattern,
                      const std::atomic<int>& state, IPositionSink& sink,
                      std::optional<CFileError>& error) {
            // Set before the wait, so a test can tell that the worker has entered a scan even
            // while the gate is closed.
            m_bReached = true;
            // Polls every millisecond and also leaves once the state turns SEARCH_STOPPING, so a
            // stop, a close or the dialog's destruction never hangs on a closed gate.
            while (!m_bOpen && state.load() != SEARCH_STOPPING)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const bool ok = CSuchen::ScanContent(path, pattern, state, sink, error);
            // Lets a test wait until a scan has actually failed, e.g. on a file removed after the
            // walk.
            if (!ok)
                m_bFailed = true;
            return ok;
        };
    }
    void Open() { m_bOpen = true; }

    // Atomics, because the worker thread writes them while the test thread reads or writes them.
    std::atomic<bool> m_bReached{false};
    std::atomic<bool> m_bOpen{false};
    std::atomic<bool> m_bFailed{false};
};

class SearchDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dlg = std::make_unique<CDlgSearch>(&m_opener, m_store, nullptr);
        // One worker takes the files in the walk's order, which the cases below rely on.
        m_dlg->SetPassWorkers(1);
        // Replaces the modal box with a recorder; m_onMessage lets a case look at the window at
        // the moment a message arrives.
        m_dlg->SetMessageBox([this](const QString& text) {
            m_messages.push_back(text.toStdString());
            if (m_onMessage)
                m_onMessage();
        });
        m_dlg->Create();
        ASSERT_TRUE(m_dlg->IsWindow());
    }

    void TearDown() override {
        // The dialog is destroyed first, then pending deferred deletions are delivered so that
        // widgets released with deleteLater are gone before the next test.
        m_dlg.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Looks a control up by its object name; findChild yields nullptr when no child matches, so a
    // wrong name fails at the first use of the pointer.
    template <typename T> T* Ctrl(const char* name) const {
        return m_dlg->GetWindow()->findChild<T*>(QLatin1String(name));
    }
    CNeuListCtrl* List() const { return Ctrl<CNeuListCtrl>("IDC_TREFFER"); }
    // Builds the object name from the field number, e.g. 3 gives "IDC_HEXFELD3".
    CEditHexSuch* HexField(int n) const {
        return Ctrl<CEditHexSuch>(("IDC_HEXFELD" + std::to_string(n)).c_str());
    }

    // Sets all five inputs at once, so no value from an earlier case leaks into the next search;
    // the defaults are no content text, case folding and subdirectories on.
    void Fill(const std::string& dirs, const std::string& patterns, const std::string& text = "",
              bool caseSensitive = false, bool subdirs = true) {
        Ctrl<QLineEdit>("IDC_VERZEICHNIS")->setText(QString::fromStdString(dirs));
        Ctrl<QLineEdit>("IDC_DATEIMUSTER")->setText(QString::fromStdString(patterns));
        Ctrl<QLineEdit>("IDC_TEXT")->setText(QString::fromStdString(text));
        Ctrl<QCheckBox>("IDC_GROSS_KLEIN")->setChecked(caseSensitive);
        Ctrl<QCheckBox>("IDC_UNTERVERZ")->setChecked(subdirs);
    }
    // The hex radio is clicked first so that the fields are enabled; fields[i] goes to field i + 1
    // and fields beyond the vector keep their text, so callers clear them beforehand.
    void SetHexMode(const std::vector<QString>& fields) {
        Ctrl<QRadioButton>("IDC_MODUS_HEX")->click();
        for (size_t i = 0; i < fields.size(); ++i)
            HexField(static_cast<int>(i) + 1)->setText(fields[i]);
    }
    void ClickSuchen() { Ctrl<QPushButton>("IDC_SUCHEN")->click(); }
    void WaitIdle() {
        QElapsedTimer clock;
        clock.start();
        // Waits for both an idle state and a dialog that is no longer busy, pumping events for at
        // most 20 ms per turn and 60 s in all; after the timeout the assertion below fails the
        // test.
        while ((m_dlg->GetState() != SEARCH_IDLE || m_dlg->IsBusy()) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The end of a pass may post a close request.
        QCoreApplication::processEvents();
        ASSERT_EQ(m_dlg->GetState(), SEARCH_IDLE);
    }
    // The walk runs beside the window: waits until its rows are listed and a content pass (held
    // by a gate) has begun.
    void WaitForPass() {
        QElapsedTimer clock;
        clock.start();
        // Only the state is polled; the rows are not counted.
        while (m_dlg->GetState() != SEARCH_RUNNING && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(m_dlg->GetState(), SEARCH_RUNNING);
    }
    void Search(const std::string& dirs, const std::string& patterns, const std::string& text = "",
                bool caseSensitive = false, bool subdirs = true) {
        Fill(dirs, patterns, text, caseSensitive, subdirs);
        ClickSuchen();
        WaitIdle();
    }

    // Header texts in model column order; a name search shows four columns and a content search
    // five, with "Vorkommen" first.
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        const QAbstractItemModel* model = List()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            titles.push_back(model->headerData(c, Qt::Horizontal).toString().toStdString());
        return titles;
    }
    // The rows as the list shows them, the columns given by index.
    Rows Shown(const std::vector<int>& columns) const {
        // Indices are model columns, not header positions, so a moved section does not change what
        // a given index returns.
        Rows rows;
        const QAbstractItemModel* model = List()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            std::vector<std::string> row;
            for (const int c : columns)
                row.push_back(model->index(r, c).data().toString().toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        // selectedRows yields only rows selected across all columns.
        for (const QModelIndex& i : List()->selectionModel()->selectedRows())
            rows.push_back(i.row());
        return rows;
    }
    void ClickColumn(int column) {
        QHeaderView* header = List()->header();
        // sectionViewportPosition takes the logical index, so the click lands on that field's
        // header even after sections were moved; 4 pixels in from its left edge and halfway down.
        const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    std::string Text(const char* name) const { return Ctrl<QLabel>(name)->text().toStdString(); }

    // Declared before m_store, since members are initialized in declaration order and m_store is
    // built from m_profile's path.
    TempDir m_profile;
    CProfileStore m_store{m_profile.File("pyxwell.ini")};
    TempDir m_tree;
    CFakeOpener m_opener;
    // Declared after the opener and the store it is given, so it is destroyed before them.
    std::unique_ptr<CDlgSearch> m_dlg;
    std::vector<std::string> m_messages;
    // Empty unless a case sets it; called after the message text has been recorded.
    std::function<void()> m_onMessage;
};

TEST_F(SearchDialogTest, OpensWithItsControlsInTheirStartingState) {
    EXPECT_EQ(m_dlg->GetWindow()->windowTitle(), QStringLiteral("Suchen"));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Vorkommen", "Dateiname", "Verzeichnis",
                                                  "Änderungsdatum", "Dateigröße"}));
    EXPECT_TRUE(Ctrl<QCheckBox>("IDC_UNTERVERZ")->isChecked());
    EXPECT_TRUE(Ctrl<QRadioButton>("IDC_MODUS_ASCII")->isChecked());
    EXPECT_TRUE(Ctrl<QLineEdit>("IDC_TEXT")->isEnabled());
    EXPECT_FALSE(HexField(1)->isEnabled());
    EXPECT_TRUE(Ctrl<QPushButton>("IDC_SUCHEN")->isEnabled());
    // As the default button, Suchen is what Enter in a line edit triggers.
    EXPECT_TRUE(Ctrl<QPushButton>("IDC_SUCHEN")->isDefault());
    EXPECT_FALSE(Ctrl<QPushButton>("IDC_ANZEIGEN")->isEnabled());
    EXPECT_FALSE(Ctrl<QPushButton>("IDC_ABBRECHEN")->isEnabled());
    EXPECT_EQ(Text("IDC_FORTSCHRITT"), "");
    EXPECT_EQ(Text("IDC_DATEINAME"), "");
    const QPalette hint = Ctrl<QLabel>("IDC_HINWEIS")->palette();
    EXPECT_EQ(hint.color(QPalette::WindowText), QColor(0, 0, 128));

    // The mode buttons switch the inputs of the mode.
    Ctrl<QRadioButton>("IDC_MODUS_HEX")->click();
    EXPECT_FALSE(Ctrl<QLineEdit>("IDC_TEXT")->isEnabled());
    EXPECT_FALSE(Ctrl<QCheckBox>("IDC_GROSS_KLEIN")->isEnabled());
    for (int n = 1; n <= CDlgSearchWnd::HEX_FIELDS; ++n)
        EXPECT_TRUE(HexField(n)->isEnabled()) << n;
    Ctrl<QRadioButton>("IDC_MODUS_ASCII")->click();
    EXPECT_TRUE(Ctrl<QCheckBox>("IDC_GROSS_KLEIN")->isEnabled());
    // Back in ASCII mode, the hex fields are disabled again, checked here on field 12.
    EXPECT_FALSE(HexField(12)->isEnabled());
}

// The patterns typed, the subdirectory flag and the names expected in list order.
struct NameCase {
    const char* patterns;
    bool subdirs;
    std::vector<std::string> names;
};

TEST_F(SearchDialogTest, SearchByNameListsEachNonEmptyFileOnceInNameOrder) {
    m_tree.Write("b.txt", "bb");
    m_tree.Write("A.txt", "a");
    // Empty files never appear in the name list.
    m_tree.Write("empty.txt", "");
    m_tree.Write("note.doc", "doc");
    std::filesystem::create_directory(m_tree.File("sub"));
    m_tree.Write("sub/c.txt", "ccc");
    m_tree.Write("sub/Test.doc", "t");

    const NameCase cases[] = {
        {"*.txt", true, {"A.txt", "b.txt", "c.txt"}},
        {"*.txt", false, {"A.txt", "b.txt"}},
        // Reported twice, listed once.
        {" *.txt ; .txt ", true, {"A.txt", "b.txt", "c.txt"}},
        {"*.doc; Test.*", true, {"note.doc", "Test.doc"}},
        {"", true, {"A.txt", "b.txt", "c.txt", "note.doc", "Test.doc"}},
        {"x.nothing", true, {}},
    };
    // Each search replaces the list of the one before.
    for (const NameCase& c : cases) {
        Search(m_tree.Path(), c.patterns, "", false, c.subdirs);
        // A name search shows no "Vorkommen" column.
        EXPECT_EQ(Titles(), (std::vector<std::string>{"Dateiname", "Verzeichnis", "Änderungsdatum",
                                                      "Dateigröße"}));
        std::vector<std::string> names;
        for (const auto& row : Shown({0}))
            names.push_back(row[0]);
        EXPECT_EQ(names, c.names) << c.patterns;
        EXPECT_TRUE(Ctrl<QPushButton>("IDC_SUCHEN")->isEnabled());
        EXPECT_FALSE(Ctrl<QPushButton>("IDC_ABBRECHEN")->isEnabled());
        // Anzeigen is enabled only when there is a row to open.
        EXPECT_EQ(Ctrl<QPushButton>("IDC_ANZEIGEN")->isEnabled(), !c.names.empty());
        if (!c.names.empty()) {
            EXPECT_EQ(SelectedRows(), std::vector<int>{0}) << c.patterns;
            // The counter shows the number of rows listed.
            EXPECT_EQ(Text("IDC_FORTSCHRITT"), std::to_string(c.names.size())) << c.patterns;
        }
    }
    // A search that finds nothing leaves the counter as it was.
    EXPECT_EQ(Text("IDC_FORTSCHRITT"), "5");

    Search(m_tree.Path(), "c.txt");
    // The directory column ends with a slash, and the size column shows the byte count, 3 for
    // "ccc".
    EXPECT_EQ(Shown({0, 1, 3}), (Rows{{"c.txt", m_tree.Path() + "/sub/", "3"}}));
    // Only the length of the time text is compared with a sample, since the time itself depends on
    // when the file was written.
    EXPECT_EQ(Shown({2})[0][0].size(), std::string("05.03.2009 14:07:09").size());
}

TEST_F(SearchDialogTest, NamesThatDifferInCaseOnlyAreTwoFilesListedAndScanned) {
    m_tree.Write("note.txt", "key");
    m_tree.Write("NOTE.txt", "key key");
    // Each file is reported once per pattern.
    Search(m_tree.Path(), "*.txt; note.*", "key");
    // "key key" counts 2, so NOTE.txt comes first; each file is listed once although both patterns
    // match it.
    EXPECT_EQ(Shown({0, 1}), (Rows{{"2", "NOTE.txt"}, {"1", "note.txt"}}));
}

TEST_F(SearchDialogTest, EnterStartsTheSearchAndNeverCloses) {
    m_tree.Write("a.txt", "a");
    Fill(m_tree.Path(), "*.txt");
    // Enter in the pattern field starts the search through the default button.
    QTest::keyClick(Ctrl<QLineEdit>("IDC_DATEIMUSTER"), Qt::Key_Return);
    WaitIdle();
    EXPECT_TRUE(m_dlg->IsWindow());
    EXPECT_EQ(List()->model()->rowCount(), 1);
}

struct ContentCase {
    const char* text;
    bool caseSensitive;
    Rows rows; // count and name, in the order shown
};

// In three.txt the search finds 3 hits when case is folded and 1 when it is not; in two.txt the
// two adjacent hits count as 2.
TEST_F(SearchDialogTest, AsciiSearchCountsOccurrencesAndDropsFilesWithout) {
    m_tree.Write("one.txt", "hallo");
    m_tree.Write("three.txt", "HALLO hallo Hallo");
    m_tree.Write("none.txt", "hello");
    m_tree.Write("two.txt", "hallohallo");
    m_tree.Write("umlaut.txt", "\xe4\xc4\xe4");

    const ContentCase cases[] = {
        {"hallo", false, {{"3", "three.txt"}, {"2", "two.txt"}, {"1", "one.txt"}}},
        {"hallo", true, {{"2", "two.txt"}, {"1", "one.txt"}, {"1", "three.txt"}}},
        {"HALLO", true, {{"1", "three.txt"}}},
        // Only ASCII letters are folded: ä is not Ä.
        {"\xc3\xa4", false, {{"2", "umlaut.txt"}}},
        {"xyz", false, {}},
    };
    for (const ContentCase& c : cases) {
        Search(m_tree.Path(), "*.txt", c.text, c.caseSensitive);
        // A content search shows the count column, five in all.
        EXPECT_EQ(Titles().size(), 5U);
        Rows rows = Shown({0, 1});
        // Rows with equal counts have no defined order.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a[0] != b[0] ? std::stoi(a[0]) > std::stoi(b[0]) : a[1] < b[1];
        });
        EXPECT_EQ(rows, c.rows) << c.text;
        // Checks the list's own order: only the counts are compared, in the order they are shown.
        EXPECT_EQ(Shown({0}), [&] {
            Rows counts;
            for (const auto& row : rows)
                counts.push_back({row[0]});
            return counts;
        }()) << "sorted by count, descending";
        // The walk left sizes to the pass, which read them from the open files.
        for (const auto& row : Shown({1, 4}))
            EXPECT_EQ(row[1], std::to_string(std::filesystem::file_size(m_tree.File(row[0]))));
        EXPECT_EQ(Text("IDC_FORTSCHRITT"), std::to_string(c.rows.size()));
        // The bar ends at 5, one step for each of the five .txt files, even in a case that lists
        // nothing.
        EXPECT_EQ(Ctrl<QProgressBar>("IDC_BALKEN")->value(), 5);
        EXPECT_FALSE(Ctrl<QPushButton>("IDC_ABBRECHEN")->isEnabled());
        EXPECT_TRUE(Ctrl<QPushButton>("IDC_SUCHEN")->isEnabled());
        // The file label keeps the name of the last file scanned.
        EXPECT_FALSE(Text("IDC_DATEINAME").empty());
        if (!c.rows.empty()) {
            EXPECT_EQ(SelectedRows(), std::vector<int>{0});
        }
    }
    // No case, not even one without hits, raises a message.
    EXPECT_TRUE(m_messages.empty());
}

struct HexCase {
    std::vector<QString> fields;
    Rows rows;
};

TEST_F(SearchDialogTest, HexSearchTakesTheFilledFieldsInOrder) {
    // ab.bin holds 41 42 twice, separated by a zero byte.
    m_tree.Write("ab.bin", std::vector<unsigned char>{0x41, 0x42, 0x00, 0x41, 0x42});
    m_tree.Write("seven.bin", std::vector<unsigned char>{0x07, 0x07, 0x07});
    m_tree.Write("lower.bin", "ab");
    // The first case skips the empty middle field and looks for 41 42; a single digit such as "7"
    // counts as one byte, found three times in seven.bin; lower.bin matches only 61 62, so the
    // ASCII text "ab" filled in is ignored in hex mode.
    const HexCase cases[] = {
        {{"41", "", "42"}, {{"2", "ab.bin"}}},
        {{"", "", "", "", "", "", "", "", "", "", "", "7"}, {{"3", "seven.bin"}}},
        {{"7", "7", "7"}, {{"1", "seven.bin"}}},
        {{"61", "62"}, {{"1", "lower.bin"}}},
    };
    for (const HexCase& c : cases) {
        // "ab" is in the text field on purpose: if hex mode used it, lower.bin would show up in
        // the first cases.
        Fill(m_tree.Path(), "*.bin", "ab", false);
        // SetHexMode only writes the fields it is given, so all are cleared first.
        for (int n = 1; n <= CDlgSearchWnd::HEX_FIELDS; ++n)
            HexField(n)->clear();
        SetHexMode(c.fields);
        ClickSuchen();
        WaitIdle();
        EXPECT_EQ(Shown({0, 1}), c.rows);
    }
    // All fields empty: no content criterion, the list is by name.
    for (int n = 1; n <= CDlgSearchWnd::HEX_FIELDS; ++n)
        HexField(n)->clear();
    ClickSuchen();
    WaitIdle();
    // Without a content criterion, the count column is gone.
    EXPECT_EQ(Titles().size(), 4U);
    EXPECT_EQ(Shown({0}), (Rows{{"ab.bin"}, {"lower.bin"}, {"seven.bin"}}));
}

TEST_F(SearchDialogTest, ColumnClicksSortWithTheirOwnDirections) {
    // Sizes come to 300 bytes for b.dat, 103 for a.dat and 207 for c.dat, with "key" once in a.dat
    // and twice in c.dat.
    m_tree.Write("b.dat", std::string(300, 'x'));
    m_tree.Write("a.dat", std::string(100, 'x') + "key");
    m_tree.Write("c.dat", std::string(200, 'x') + "key key");
    Search(m_tree.Path(), "*.dat");
    EXPECT_EQ(Shown({0}), (Rows{{"a.dat"}, {"b.dat"}, {"c.dat"}}));
    ClickColumn(0);
    EXPECT_EQ(Shown({0}), (Rows{{"c.dat"}, {"b.dat"}, {"a.dat"}})) << "first click: descending";
    ClickColumn(0);
    EXPECT_EQ(Shown({0}), (Rows{{"a.dat"}, {"b.dat"}, {"c.dat"}}));
    ClickColumn(3);
    // By size, descending: 300, 207, 103.
    EXPECT_EQ(Shown({0}), (Rows{{"b.dat"}, {"c.dat"}, {"a.dat"}})) << "largest first";
    ClickColumn(3);
    // The second click reverses it: 103, 207, 300.
    EXPECT_EQ(Shown({0}), (Rows{{"a.dat"}, {"c.dat"}, {"b.dat"}}));

    // A moved column keeps its field.
    List()->header()->moveSection(3, 0);
    // Logical column 3 is still the size; after its two clicks the next one sorts largest first
    // again.
    ClickColumn(3);
    EXPECT_EQ(Shown({0}), (Rows{{"b.dat"}, {"c.dat"}, {"a.dat"}}));

    // After a content pass the rows are by count descending; the stored direction of column 0
    // was inverted, so the next click sorts ascending.
    Search(m_tree.Path(), "*.dat", "key");
    // In content mode, column 1 is the name: c.dat with 2 hits before a.dat with 1, and b.dat is
    // dropped.
    EXPECT_EQ(Shown({1}), (Rows{{"c.dat"}, {"a.dat"}}));
    ClickColumn(0);
    EXPECT_EQ(Shown({1}), (Rows{{"a.dat"}, {"c.dat"}}));
    // Two passes without a click invert it twice: the first click sorts descending again.
    Search(m_tree.Path(), "*.dat", "key");
    Search(m_tree.Path(), "*.dat", "key");
    ClickColumn(0);
    EXPECT_EQ(Shown({1}), (Rows{{"c.dat"}, {"a.dat"}}));
    // The name search now uses column 0's stored direction for "Dateiname".
    Search(m_tree.Path(), "*.dat");
    ClickColumn(0);
    EXPECT_EQ(Shown({0}), (Rows{{"a.dat"}, {"b.dat"}, {"c.dat"}}));
}

struct UnreadableCase {
    const char* what;
    std::function<void(const std::string&)> spoil;
    std::string cause; // %1 is the path; empty: no message
};

TEST_F(SearchDialogTest, AFileThatCannotBeReadIsReportedAndLeavesTheList) {
    const UnreadableCase cases[] = {
        // Gone since the walk found it: nothing to tell.
        {"deleted", [](const std::string& p) { std::filesystem::remove(p); }, ""},
        {"replaced by a directory",
         [](const std::string& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         "Zugriff auf %1 wurde verweigert."},
    };
    for (const UnreadableCase& c : cases) {
        // A fresh directory per case, so the victim path never holds what an earlier case left
        // there.
        TempDir tree;
        tree.Write("a.txt", "key");
        const std::string victim = tree.Write("b.txt", "key key");
        tree.Write("c.txt", "key");
        CScanGate gate;
        // Replaces the scanner of the previous case, so each pass waits on its own gate.
        m_dlg->SetContentScanner(gate.Scanner());
        m_messages.clear();
        int rowsDuringMessage = -1;
        m_onMessage = [&] { rowsDuringMessage = List()->model()->rowCount(); };

        Fill(tree.Path(), "*.txt", "key");
        ClickSuchen();
        // All rows are listed and every scan waits at the gate, so spoiling the file here falls
        // between walk and scan.
        WaitForPass();
        // Between the walk and the scan of the file.
        c.spoil(victim);
        gate.Open();
        WaitIdle();

        if (c.cause.empty()) {
            EXPECT_TRUE(m_messages.empty()) << c.what;
        } else {
            std::string cause = c.cause;
            // Puts the victim's path where the cause has %1.
            cause.replace(cause.find("%1"), 2, victim);
            // The recorded message is the path, CR LF, then the cause.
            EXPECT_EQ(m_messages, std::vector<std::string>{victim + "\r\n" + cause}) << c.what;
            EXPECT_GE(rowsDuringMessage, 2) << "the message comes while the pass runs";
        }
        Rows rows = Shown({0, 1});
        std::sort(rows.begin(), rows.end());
        // The victim left the list; the other two files each counted one "key".
        EXPECT_EQ(rows, (Rows{{"1", "a.txt"}, {"1", "c.txt"}})) << c.what;
        // The counter follows the rows left after the victim was removed.
        EXPECT_EQ(Text("IDC_FORTSCHRITT"), "2");
    }
}

TEST_F(SearchDialogTest, TheErrorBoxIsCaptionedWithTheProgramsName) {
    const std::string path = m_tree.Write("a.txt", "key");
    // The search lists the file; removing it afterwards makes Anzeigen fail on opening.
    Search(m_tree.Path(), "*.txt", "key");
    std::filesystem::remove(path);
    // Without a callback, the dialog shows a real QMessageBox.
    m_dlg->SetMessageBox(nullptr);
    QString caption;
    QString text;
    // A zero timer runs from the event loop of the modal box, i.e. from inside the click below,
    // and closes the box so that the click can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // Whatever is modal instead must end, or the click never returns.
            ADD_FAILURE() << "no message box";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    Ctrl<QPushButton>("IDC_ANZEIGEN")->click();
    EXPECT_EQ(caption.toStdString(), "Pyxwell");
    // The box joins path and cause with a plain newline, while the recorded messages use CR LF.
    EXPECT_EQ(text.toStdString(), path + "\n" + path + " wurde nicht gefunden.");
}

struct WalkStopCase {
    const char* what;
    const char* text; // the content criterion
};

TEST_F(SearchDialogTest, AbbrechenAlsoStopsARunningWalk) {
    // Many more files than the walk can list before the click that follows the start.
    constexpr int DIRS = 3;
    constexpr int FILES = 1000;
    for (int d = 0; d < DIRS; ++d) {
        std::filesystem::create_directory(m_tree.File("d" + std::to_string(d)));
        for (int f = 0; f < FILES; ++f)
            m_tree.Write("d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt", "key");
    }
    const WalkStopCase cases[] = {{"by name", ""}, {"with content", "key"}};
    for (const WalkStopCase& c : cases) {
        Fill(m_tree.Path(), "*.txt", c.text);
        ClickSuchen();
        QPushButton* abbrechen = Ctrl<QPushButton>("IDC_ABBRECHEN");
        // Abbrechen is enabled as soon as the walk starts, before any pass.
        EXPECT_TRUE(abbrechen->isEnabled());
        abbrechen->click();
        WaitIdle();
        EXPECT_TRUE(m_dlg->IsWindow()) << c.what;
        // Fewer than all 3000 files were listed, so the walk was cut short.
        EXPECT_LT(List()->model()->rowCount(), DIRS * FILES) << c.what;
        EXPECT_TRUE(Ctrl<QPushButton>("IDC_SUCHEN")->isEnabled()) << c.what;
        EXPECT_FALSE(Ctrl<QPushButton>("IDC_ABBRECHEN")->isEnabled()) << c.what;
    }
    // The next search runs whole.
    Search(m_tree.Path(), "*.txt");
    EXPECT_EQ(List()->model()->rowCount(), DIRS * FILES);
}

TEST_F(SearchDialogTest, EveryNewSearchStartsWithAnEmptyFileLabelAndAnEmptyPassLeavesTheBarEmpty) {
    m_tree.Write("a.txt", "key");
    std::filesystem::create_directory(m_tree.File("none"));
    Search(m_tree.Path(), "*.txt", "key");
    EXPECT_EQ(Text("IDC_DATEINAME"), "a.txt");
    Search(m_tree.Path(), "*.txt");
    // A name search clears the file label that the content search set.
    EXPECT_EQ(Text("IDC_DATEINAME"), "");

    // An empty folder gives a pass with no files at all.
    Search(m_tree.File("none"), "*.txt", "key");
    const QProgressBar* bar = Ctrl<QProgressBar>("IDC_BALKEN");
    EXPECT_GT(bar->maximum(), bar->minimum()) << "a range of 0 to 0 shows the bar busy";
    EXPECT_EQ(bar->value(), bar->minimum());
    // The counter shows 0 and not the previous search's value.
    EXPECT_EQ(Text("IDC_FORTSCHRITT"), "0");
    EXPECT_EQ(Text("IDC_DATEINAME"), "");
}

TEST_F(SearchDialogTest, AFileUnderTwoNamesIsReadOnceAndListedUnderBoth) {
    // Walked in the order d1, d2, d3, so the pass meets a.txt first, then z.txt, then the two
    // other names.
    for (const char* d : {"d1", "d2", "d3"})
        std::filesystem::create_directory(m_tree.File(d));
    // Large enough to be identified rather than read twice.
    const std::string filler(static_cast<size_t>(CScannedFiles::MIN_SHARED_SIZE), '.');
    // a.txt holds only dots, so its scan finds nothing and it leaves the list along with its
    // symbolic link.
    m_tree.Write("d1/a.txt", filler);
    std::filesystem::create_symlink("../d1/a.txt", m_tree.File("d3/link.txt"));
    // Two hits, one at each end of the filler; hard.txt is the same file under a second name.
    m_tree.Write("d2/z.txt", "key" + filler + "key.");
    std::filesystem::create_hard_link(m_tree.File("d2/z.txt"), m_tree.File("d3/hard.txt"));

    // The worker writes scanned under this lock; release is an atomic set by the test thread.
    std::mutex lock;
    std::vector<std::string> scanned;
    std::atomic<bool> release{false};
    m_dlg->SetContentScanner([&](const std::string& path, const ContentPattern& pattern,
                                 const std::atomic<int>& state, IPositionSink& sink,
                                 std::optional<CFileError>& error) {
        // z.txt waits until the window has taken a.txt, which found nothing, off the list.
        while (path.ends_with("z.txt") && !release && state.load() != SEARCH_STOPPING)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Scans that start after the stop are not recorded.
        if (state.load() != SEARCH_STOPPING) {
            const std::lock_guard<std::mutex> hold(lock);
            // Records the path relative to the tree, e.g. "d1/a.txt".
            scanned.push_back(path.substr(m_tree.Path().size() + 1));
        }
        return CSuchen::ScanContent(path, pattern, state, sink, error);
    });
    Fill(m_tree.File("d1") + ";" + m_tree.File("d2") + ";" + m_tree.File("d3"), "*.txt", "key");
    ClickSuchen();
    WaitForPass();
    QElapsedTimer clock;
    clock.start();
    // Four rows are listed at the start of the pass; once a.txt is removed the count drops, and
    // z.txt is released only then, at the latest after 30 s.
    while (List()->model()->rowCount() == 4 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    release = true;
    WaitIdle();

    Rows rows = Shown({0, 1});
    std::sort(rows.begin(), rows.end());
    // Both names of z.txt are listed, each with its two hits.
    EXPECT_EQ(rows, (Rows{{"2", "hard.txt"}, {"2", "z.txt"}}));
    std::sort(scanned.begin(), scanned.end());
    // Only two files were read, so link.txt and hard.txt took their results from the scans of the
    // files they share.
    EXPECT_EQ(scanned, (std::vector<std::string>{"d1/a.txt", "d2/z.txt"}));
}

TEST_F(SearchDialogTest, AbbrechenStopsThePassAndKeepsUnscannedRows) {
    m_tree.Write("a.txt", "key");
    m_tree.Write("b.txt", "key");
    m_tree.Write("c.txt", "key");
    // The walk of a content search leaves sizes to the pass: an empty file it never reached
    // must not stay listed.
    m_tree.Write("empty.txt", "");
    CScanGate gate;
    m_dlg->SetContentScanner(gate.Scanner());
    Fill(m_tree.Path(), "*.txt", "key");
    ClickSuchen();
    WaitForPass();
    // The pass holds at the gate, so the dialog is busy and only Abbrechen is enabled.
    EXPECT_TRUE(m_dlg->IsBusy());
    EXPECT_TRUE(Ctrl<QPushButton>("IDC_ABBRECHEN")->isEnabled());
    EXPECT_FALSE(Ctrl<QPushButton>("IDC_SUCHEN")->isEnabled());
    EXPECT_FALSE(Ctrl<QPushButton>("IDC_ANZEIGEN")->isEnabled());
    // Column clicks wait for the end of the pass.
    const Rows walkOrder = Shown({1});
    ClickColumn(1);
    EXPECT_EQ(Shown({1}), walkOrder);
    // The stop comes while a file is being scanned.
    while (!gate.m_bReached)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Ctrl<QPushButton>("IDC_ABBRECHEN")->click();
    // The state turns to stopping at once; idle comes only once the worker has ended.
    EXPECT_EQ(m_dlg->GetState(), SEARCH_STOPPING);
    WaitIdle();

    // The file being scanned when the stop came found nothing and left; the others were
    // never scanned and stay with 0, with their size and time.
    EXPECT_TRUE(m_dlg->IsWindow());
    const std::string stoppedIn = Text("IDC_DATEINAME");
    // With one worker, the stop came in the first file in walk order.
    EXPECT_EQ(stoppedIn, walkOrder.front()[0]);
    Rows rows = Shown({0, 1, 4});
    std::sort(rows.begin(), rows.end());
    Rows expected;
    for (const auto& row : walkOrder)
        if (row[0] != stoppedIn && row[0] != "empty.txt")
            expected.push_back({"0", row[0], "3"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    // The time of each as the walk would have shown it.
    for (const auto& row : Shown({1, 3})) {
        // The modification time is read with stat, and formatted as the list shows it through
        // SetHitModified and HitFieldText.
        struct stat st {};
        ASSERT_EQ(::stat(m_tree.File(row[0]).c_str(), &st), 0) << row[0];
        SearchHit hit;
        SetHitModified(hit, st.st_mtim.tv_sec);
        EXPECT_EQ(row[1], HitFieldText(hit, HIT_FIELD_MODIFIED)) << row[0];
    }
    // The counter shows the rows that stayed.
    EXPECT_EQ(Text("IDC_FORTSCHRITT"), std::to_string(expected.size()));
    EXPECT_FALSE(Ctrl<QPushButton>("IDC_ABBRECHEN")->isEnabled());
    EXPECT_TRUE(Ctrl<QPushButton>("IDC_SUCHEN")->isEnabled());
    // Anzeigen is enabled again, since rows remain to be opened.
    EXPECT_TRUE(Ctrl<QPushButton>("IDC_ANZEIGEN")->isEnabled());
}

struct CloseCase {
    const char* how;
    bool abbrechenFirst;
    std::function<void(CDlgSearchWnd*)> close;
};

TEST_F(SearchDialogTest, ClosingDuringThePassClosesWhenTheWorkerHasEnded) {
    const CloseCase cases[] = {
        {"close box", false, [](CDlgSearchWnd* w) { w->close(); }},
        {"Escape", false, [](CDlgSearchWnd* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"Escape after Abbrechen", true,
         [](CDlgSearchWnd* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    };
    m_tree.Write("a.txt", "key");
    m_tree.Write("b.txt", "key");
    for (const CloseCase& c : cases) {
        // The previous case ended with the window destroyed, so it is created again.
        if (!m_dlg->IsWindow())
            m_dlg->Create();
        CScanGate gate;
        m_dlg->SetContentScanner(gate.Scanner());
        Fill(m_tree.Path(), "*.txt", "key");
        ClickSuchen();
        WaitForPass();
        if (c.abbrechenFirst)
            Ctrl<QPushButton>("IDC_ABBRECHEN")->click();
        c.close(m_dlg->GetWindow());
        EXPECT_TRUE(m_dlg->IsWindow()) << c.how << ": stays until the worker ends";
        EXPECT_EQ(m_dlg->GetState(), SEARCH_STOPPING);
        WaitIdle();
        // Once the worker ended, the delayed close destroyed the window.
        EXPECT_FALSE(m_dlg->IsWindow()) << c.how;
        EXPECT_FALSE(m_dlg->IsBusy());
    }
    // Without a pass, closing destroys the window at once.
    m_dlg->Create();
    QTest::keyClick(m_dlg->GetWindow(), Qt::Key_Escape);
    EXPECT_FALSE(m_dlg->IsWindow());
}

TEST_F(SearchDialogTest, EndingTheProgramDuringThePassStopsAndJoinsTheWorker) {
    const std::string gone = m_tree.Write("gone.txt", "key");
    {
        // While the worker scans.
        CScanGate gate;
        m_dlg->SetContentScanner(gate.Scanner());
        Fill(m_tree.Path(), "*.txt", "key");
        ClickSuchen();
        // Waits until the worker is inside the scan and held at the gate; resetting the dialog
        // then has to stop and join it, which the gate allows by leaving on SEARCH_STOPPING.
        while (!gate.m_bReached)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_dlg.reset();
    }
    {
        // While a file error waits to be shown: no events are processed, so the message is
        // never shown.
        CScanGate gate;
        // A new dialog for the second part, since the first was destroyed; its callback records
        // without calling m_onMessage.
        m_dlg = std::make_unique<CDlgSearch>(&m_opener, m_store, nullptr);
        m_dlg->SetMessageBox(
            [this](const QString& text) { m_messages.push_back(text.toStdString()); });
        m_dlg->SetContentScanner(gate.Scanner());
        m_dlg->Create();
        Fill(m_tree.Path(), "*.txt", "key");
        ClickSuchen();
        WaitForPass();
        std::filesystem::remove(gone);
        gate.Open();
        // Waits until the scan of the removed file has failed.
        while (!gate.m_bFailed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Gives the worker time to hand the error on; no events are processed meanwhile, so
        // nothing reaches the callback.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_dlg.reset();
        EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(SearchDialogTest, OpenHitHandsEveryOccurrenceToTheDocumentAsMarks) {
    CPyxwellDoc doc;
    m_opener.m_pDoc = &doc;
    // "hallo " takes 6 characters, so HALLO starts at 6; "HALLO " ends at 12, the "x" sits there,
    // and the third hit starts at 13.
    const std::string path = m_tree.Write("mixed.txt", "hallo HALLO xhallo");
    m_tree.Write("other.txt", "hallo");
    Search(m_tree.Path(), "*.txt", "hallo");
    // With three hits, mixed.txt is sorted before other.txt with one.
    ASSERT_EQ(Shown({1})[0][0], "mixed.txt");

    // Switching the mode after the search does not change what the hits answer.
    Ctrl<QRadioButton>("IDC_MODUS_HEX")->click();
    Ctrl<QPushButton>("IDC_ANZEIGEN")->click();
    ASSERT_EQ(m_opener.m_paths, std::vector<std::string>{path});
    // The marks hold the start of each hit, case folded as the search was.
    EXPECT_EQ(m_opener.m_marks[0], (std::vector<int64_t>{0, 6, 13}));
    EXPECT_EQ(doc.GetMarks(), (std::vector<int64_t>{0, 6, 13}));

    // A double-click opens the row under the mouse.
    CNeuListCtrl* list = List();
    // Lays the items out at once, so visualRect returns the row's real place.
    list->doItemsLayout();
    const QRect second = list->visualRect(list->model()->index(1, 0));
    // A click selects the second row; the press, double-click and release that follow form the
    // double-click on it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(m_opener.m_paths.size(), 2U);
    EXPECT_EQ(m_opener.m_paths[1], m_tree.File("other.txt"));
    // The document now holds the one hit in other.txt, at offset 0.
    EXPECT_EQ(doc.GetMarks(), (std::vector<int64_t>{0}));

    // More occurrences than memory allows: a message, and the file opens without marks.
    m_dlg->SetMarkLimit(2);
    // Row 0 is mixed.txt with three hits, one more than the limit of 2.
    m_dlg->OpenHit(0);
    ASSERT_EQ(m_messages.size(), 1U);
    // The message starts with the path and CR LF.
    EXPECT_EQ(m_messages[0].rfind(path + "\r\n", 0), 0U);
    EXPECT_NE(m_messages[0].find("ohne Markierungen"), std::string::npos);
    ASSERT_EQ(m_opener.m_paths.size(), 3U);
    // The file is still opened, with an empty list of marks.
    EXPECT_TRUE(m_opener.m_marks[2].empty());
    EXPECT_TRUE(doc.GetMarks().empty());

    // A file that has become unreadable is reported and not opened.
    m_dlg->SetMarkLimit(1000);
    std::filesystem::remove(path);
    m_dlg->OpenHit(0);
    ASSERT_EQ(m_messages.size(), 2U);
    EXPECT_EQ(m_messages[1], path + "\r\n" + path + " wurde nicht gefunden.");
    // Nothing was handed to the opener: still three paths.
    EXPECT_EQ(m_opener.m_paths.size(), 3U);
}

// The folders live only in the profile: closing the window says so when they cannot be kept.
TEST_F(SearchDialogTest, FoldersThatCannotBeSavedAreReportedOnClosing) {
    // Placed in a subdirectory that does not exist, so the store cannot write there.
    const std::string path = m_profile.File("fehlt/pyxwell.ini");
    CProfileStore unwritable(path);
    // A dialog of its own on the stack, bound to the unwritable store.
    CDlgSearch dlg(&m_opener, unwritable, nullptr);
    std::vector<std::string> messages;
    dlg.SetMessageBox([&](const QString& text) { messages.push_back(text.toStdString()); });
    dlg.Create();
    dlg.GetWindow()
        ->findChild<QLineEdit*>(QStringLiteral("IDC_VERZEICHNIS"))
        ->setText(QString::fromStdString(m_tree.Path()));
    dlg.GetWindow()->findChild<QPushButton*>(QStringLiteral("IDC_SUCHEN"))->click();
    while (dlg.IsBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The search itself raises no message; the failure shows only on closing.
    ASSERT_TRUE(messages.empty());
    dlg.GetWindow()->close();
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(messages, std::vector<std::string>{"Die Einstellungen konnten nicht in " + path +
                                                 " gespeichert werden."});
}

TEST_F(SearchDialogTest, ReopeningKeepsPatternsTextAndCaseButResetsTheRest) {
    m_tree.Write("a.txt", "key");
    // Hex mode and unticked subdirectories are set here, so that the reset of both can be seen
    // after reopening.
    Fill(m_tree.Path(), "*.txt; *.doc", "key", true, false);
    SetHexMode({"41", "42"});
    ClickSuchen();
    WaitIdle();
    ASSERT_EQ(List()->model()->rowCount(), 0) << "hex 41 42 is not in a.txt";
    // Typed after the search: this text does not reach the patterns kept for the next window.
    Ctrl<QLineEdit>("IDC_DATEIMUSTER")->setText(QStringLiteral("typed, never taken"));
    // Changes a stored sort direction, which reopening resets.
    ClickColumn(1);
    m_dlg->GetWindow()->close();
    ASSERT_FALSE(m_dlg->IsWindow());
    // Closing saved the directory in the "Suchen" section of the profile.
    EXPECT_EQ(m_store.GetString("Suchen", "Verzeichnis", ""), m_tree.Path());

    // Overwrites the profile, so the check below proves the directory is read from it on Create.
    m_store.WriteString("Suchen", "Verzeichnis", "/from/profile");
    m_dlg->Create();
    EXPECT_EQ(Ctrl<QLineEdit>("IDC_VERZEICHNIS")->text(), QStringLiteral("/from/profile"));
    // The patterns of the last search, not the text typed afterwards.
    EXPECT_EQ(Ctrl<QLineEdit>("IDC_DATEIMUSTER")->text(), QStringLiteral("*.txt; *.doc"));
    EXPECT_EQ(Ctrl<QLineEdit>("IDC_TEXT")->text(), QStringLiteral("key"));
    EXPECT_TRUE(Ctrl<QCheckBox>("IDC_GROSS_KLEIN")->isChecked());
    // Ticked again although the search ran without subdirectories.
    EXPECT_TRUE(Ctrl<QCheckBox>("IDC_UNTERVERZ")->isChecked());
    EXPECT_TRUE(Ctrl<QRadioButton>("IDC_MODUS_ASCII")->isChecked());
    for (int n = 1; n <= CDlgSearchWnd::HEX_FIELDS; ++n)
        EXPECT_TRUE(HexField(n)->text().isEmpty()) << n;
    EXPECT_EQ(List()->model()->rowCount(), 0);
    EXPECT_EQ(Titles().size(), 5U);
    EXPECT_EQ(Text("IDC_FORTSCHRITT"), "");
    // Every stored column direction is back to 1.
    EXPECT_TRUE(std::all_of(m_dlg->m_sortDir.begin(), m_dlg->m_sortDir.end(),
                            [](signed char d) { return d == 1; }));

    // A second "Suchen" command while the window exists raises the same window.
    CDlgSearchWnd* window = m_dlg->GetWindow();
    // Minimized, so the call below has something to restore.
    window->showMinimized();
    m_dlg->Create();
    // Create on a live window keeps the same window and brings it back up.
    EXPECT_EQ(m_dlg->GetWindow(), window);
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(SearchDialogTest, FolderBrowserReplacesTheWholeDirectoryList) {
    QString initial;
    m_dlg->SetFolderBrowser([&](QWidget*, const QString& title, const QString& start) {
        EXPECT_EQ(title, QStringLiteral("Verzeichnis suchen"));
        initial = start;
        return QStringLiteral("/chosen");
    });
    Ctrl<QLineEdit>("IDC_VERZEICHNIS")->setText(QStringLiteral("/usr/"));
    Ctrl<QPushButton>("IDC_VERZ_WAEHLEN")->click();
    // A single directory is passed without its trailing slash.
    EXPECT_EQ(initial, QStringLiteral("/usr"));
    EXPECT_EQ(Ctrl<QLineEdit>("IDC_VERZEICHNIS")->text(), QStringLiteral("/chosen"));

    Ctrl<QLineEdit>("IDC_VERZEICHNIS")->setText(QStringLiteral("/a; /b"));
    Ctrl<QPushButton>("IDC_VERZ_WAEHLEN")->click();
    // A list of directories is passed as it stands.
    EXPECT_EQ(initial, QStringLiteral("/a; /b"));
    EXPECT_EQ(Ctrl<QLineEdit>("IDC_VERZEICHNIS")->text(), QStringLiteral("/chosen"));

    // A browser that returns nothing leaves the field as it was.
    m_dlg->SetFolderBrowser([](QWidget*, const QString&, const QString&) { return QString(); });
    Ctrl<QLineEdit>("IDC_VERZEICHNIS")->setText(QStringLiteral("/kept"));
    Ctrl<QPushButton>("IDC_VERZ_WAEHLEN")->click();
    EXPECT_EQ(Ctrl<QLineEdit>("IDC_VERZEICHNIS")->text(), QStringLiteral("/kept"));
}

struct KeyCase {
    const char* start;
    int caret;
    std::vector<Qt::Key> keys;
    const char* text;
    int caretAfter;
};

TEST_F(SearchDialogTest, HexFieldsOvertypeUpperCaseDigitsOnly) {
    Ctrl<QRadioButton>("IDC_MODUS_HEX")->click();
    CEditHexSuch* field = HexField(1);
    const KeyCase cases[] = {
        {"", 0, {Qt::Key_A, Qt::Key_F}, "AF", 2},
        {"", 0, {Qt::Key_G, Qt::Key_Space, Qt::Key_Backspace}, "", 0},
        {"4A", 0, {Qt::Key_B}, "BA", 1},
        {"4A", 2, {Qt::Key_7}, "4A", 2},
        {"4A", 1, {Qt::Key_Backspace}, "4A", 1},
        {"4A", 0, {Qt::Key_Delete}, "A", 0},
        {"4A", 0, {Qt::Key_Right, Qt::Key_0}, "40", 2},
    };
    for (const KeyCase& c : cases) {
        field->setText(QString::fromLatin1(c.start));
        field->setCursorPosition(c.caret);
        for (const Qt::Key key : c.keys)
            QTest::keyClick(field, key);
        EXPECT_EQ(field->text().toStdString(), c.text) << c.start;
        EXPECT_EQ(field->cursorPosition(), c.caretAfter) << c.start;
    }
    // Pasting goes through the same rule, in upper case.
    QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
    field->clear();
    // "zz" holds no hex digit, so the field stays empty.
    field->paste();
    EXPECT_EQ(field->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("c3"));
    field->paste();
    // "c3" is taken and upper-cased like typed keys.
    EXPECT_EQ(field->text(), QStringLiteral("C3"));
}

TEST_F(SearchDialogTest, TextFieldTakesOnlyWindows1252CharactersUpToItsLimit) {
    QLineEdit* text = Ctrl<QLineEdit>("IDC_TEXT");
    // Sends one key press per character with its text, as typing would.
    const auto type = [text](const QString& chars) {
        for (const QChar c : chars) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(text, &press);
        }
    };
    type(QStringLiteral("Grüße €"));
    // The umlauts, ß and € are all accepted.
    EXPECT_EQ(text->text(), QStringLiteral("Grüße €"));
    type(QStringLiteral("\u4e2d"));
    // The CJK character is refused and the text stays as it was.
    EXPECT_EQ(text->text(), QStringLiteral("Grüße €"));
    text->setText(QString(200, QLatin1Char('x')));
    // Setting 200 characters leaves the field holding TEXT_LIMIT of them.
    EXPECT_EQ(text->text().size(), CDlgSearchWnd::TEXT_LIMIT);
}

} // namespace
