/*
 * Tests the value-inspector window, the parameters sheet, the about box, the program file's
 * version data and the dialog-unit conversion. A fixture gives each test its own temporary profile
 * file and a document with a fake view attached. Widgets are found by their object names, and the
 * profile is read back through the same store the dialogs write to. The hints the fake view
 * records show when and how often the views were told to refresh.
 */
#include "app/CVersionInfo.h"
#include "dialogs/CAboutDlg.h"
#include "ui/CDialogUnits.h"
#include "dialogs/CDlgAltDar.h"
#include "dialogs/CPageAllg.h"
#include "dialogs/CSheetParam.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "platform/CProfileStore.h"
#include "tests/support/CFakeDocView.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets its own profile file.
class DialogsTest : public ::testing::Test {
protected:
    // Attaching the fake view lets the tests count the hints the document sends to its views, as
    // Refreshes does.
    void SetUp() override { m_doc.AddView(&m_view); }

    [[nodiscard]] std::string Profile() const {
        const auto bytes = ReadAll(m_dir.File("pyxwell.ini"));
        return {bytes.begin(), bytes.end()};
    }
    // Every option lives in the "Param" section; the default -99 marks a key that was never
    // written.
    int Param(const char* key) { return m_profile.GetInt("Param", key, -99); }

    // Members are built in declaration order, so the directory exists before the profile store
    // takes a path inside it. They are destroyed in reverse order, so the document goes before the
    // view it holds.
    TempDir m_dir;
    CProfileStore m_profile{m_dir.File("pyxwell.ini")};
    CFakeDocView m_view;
    CPyxwellDoc m_doc;
};

// ---- Value inspector ----

class AltDarTest : public DialogsTest {
protected:
    // The frame stands in for the main window at a fixed place. The page starts at 4096 and holds
    // 16 bytes with no look-ahead bytes, so the valid positions are 4096 to 4111. Its first eight
    // bytes are FF FE 00 80 and four zeros; read little-endian, the long is 0x8000FEFF, which is
    // -2147418369.
    void SetUp() override {
        DialogsTest::SetUp();
        m_frame.setGeometry(100, 80, 800, 600);
        m_frame.show();
        m_doc.m_nPageStart = 4096;
        m_doc.m_nPageBytes = 16;
        m_doc.m_nExtraBytes = 0;
        const unsigned char bytes[] = {0xFF, 0xFE, 0x00, 0x80, 0, 0, 0, 0};
        std::memcpy(m_doc.m_abPage.data(), bytes, sizeof bytes);
    }

    // A label that is not found gives "<missing>", so it fails differently from a label that is
    // present but empty.
    static QString Field(CDlgAltDar* dlg, const char* name) {
        const auto* label = dlg->findChild<QLabel*>(QString::fromLatin1(name));
        return label != nullptr ? label->text() : QStringLiteral("<missing>");
    }
    // Destroys the windows queued for deletion now rather than on a later pass of the event loop.
    static void DeleteClosed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget m_frame;
};

// The right edges line up, and the window's bottom sits 26 pixels above the frame's bottom. The
// window shows without taking the focus.
TEST_F(AltDarTest, SitsAtTheMainWindowsRightEdgeAboveItsBottom) {
    auto* dlg = new CDlgAltDar(m_doc, m_profile, &m_frame);
    dlg->show();
    const QRect main = m_frame.frameGeometry();
    const QRect own = dlg->frameGeometry();
    EXPECT_EQ(own.x() + own.width(), main.x() + main.width());
    EXPECT_EQ(own.y() + own.height(), main.y() + main.height() - 26);
    EXPECT_TRUE(dlg->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Alternative Darstellungen"));
    delete dlg;
}

TEST_F(AltDarTest, ShowsValuesInDarkBlueAndEmptiesForNothing) {
    auto* dlg = new CDlgAltDar(m_doc, m_profile, &m_frame);
    dlg->show();
    EXPECT_EQ(Field(dlg, "IDC_HEX"), QString());
    // Position 4096 is the page's first byte.
    dlg->ShowValues(4096);
    EXPECT_EQ(Field(dlg, "IDC_DATEI_POS"), QStringLiteral("4096"));
    EXPECT_EQ(Field(dlg, "IDC_LONG"), QStringLiteral("-2147418369"));
    EXPECT_EQ(Field(dlg, "IDC_DOUBLE"), QStringLiteral("0.000000"));
    const auto* hex = dlg->findChild<QLabel*>(QStringLiteral("IDC_HEX"));
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->palette().color(QPalette::WindowText), QColor(0, 0, 128));

    // Each position is first filled from 4096 so that clearing is seen: -1 is the "nothing" value,
    // 4095 lies just before the page and 4112 just past it.
    for (const int64_t nothing : {int64_t{-1}, int64_t{4095}, int64_t{4096 + 16}}) {
        dlg->ShowValues(4096);
        dlg->ShowValues(nothing);
        for (const char* name : {"IDC_DATEI_POS", "IDC_HEX", "IDC_BYTE", "IDC_CHAR", "IDC_WORD",
                                 "IDC_INT", "IDC_DWORD", "IDC_LONG", "IDC_FLOAT", "IDC_DOUBLE"})
            EXPECT_EQ(Field(dlg, name), QString()) << name << " at " << nothing;
    }
    delete dlg;
}

// "Big-Endian" starts off, turns the values round at once, and is kept in the profile for the
// next window.
TEST_F(AltDarTest, BigEndianIsKeptInTheProfile) {
    // Toggling the box reshows the values at once. FE FF read big-endian is 0xFFFE = 65534, and
    // the long FFFE0080 is -130944.
    auto* dlg = new CDlgAltDar(m_doc, m_profile, &m_frame);
    EXPECT_FALSE(dlg->BigEndianBox()->isChecked());
    dlg->ShowValues(4096);
    EXPECT_EQ(Field(dlg, "IDC_WORD"), QStringLiteral("65279"));
    dlg->BigEndianBox()->setChecked(true);
    EXPECT_EQ(Field(dlg, "IDC_WORD"), QStringLiteral("65534"));
    EXPECT_EQ(Field(dlg, "IDC_LONG"), QStringLiteral("-130944"));
    EXPECT_EQ(m_profile.GetInt("Param", "BigEndian", 0), 1);
    delete dlg;
    dlg = new CDlgAltDar(m_doc, m_profile, &m_frame);
    EXPECT_TRUE(dlg->BigEndianBox()->isChecked());
    dlg->ShowValues(4096);
    EXPECT_EQ(Field(dlg, "IDC_WORD"), QStringLiteral("65534"));
    dlg->BigEndianBox()->setChecked(false);
    EXPECT_EQ(Field(dlg, "IDC_WORD"), QStringLiteral("65279"));
    EXPECT_EQ(m_profile.GetInt("Param", "BigEndian", 1), 0);
    delete dlg;
}

// 4096 in hexadecimal is 1000. Changing the profile between calls without touching the window
// shows that the option is not cached.
TEST_F(AltDarTest, ReadsAdrHexAtEveryCall) {
    auto* dlg = new CDlgAltDar(m_doc, m_profile, &m_frame);
    m_profile.WriteInt("Param", "AdrHex", 1);
    dlg->ShowValues(4096);
    EXPECT_EQ(Field(dlg, "IDC_DATEI_POS"), QStringLiteral("1000"));
    m_profile.WriteInt("Param", "AdrHex", 0);
    dlg->ShowValues(4096);
    EXPECT_EQ(Field(dlg, "IDC_DATEI_POS"), QStringLiteral("4096"));
    delete dlg;
}

// The button's object name is spelled "Schliessen", without the ß.
TEST_F(AltDarTest, EveryWayOfClosingDestroysTheWindow) {
    const std::vector<std::pair<const char*, std::function<void(CDlgAltDar*)>>> ways = {
        {"Schließen",
         [](CDlgAltDar* dlg) {
             QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Schliessen")),
                               Qt::LeftButton);
         }},
        {"Escape", [](CDlgAltDar* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); }},
        {"Enter", [](CDlgAltDar* dlg) { QTest::keyClick(dlg, Qt::Key_Return); }},
        {"Enter on the keypad",
         [](CDlgAltDar* dlg) { QTest::keyClick(dlg, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"close box", [](CDlgAltDar* dlg) { dlg->close(); }},
    };
    for (const auto& [name, closeIt] : ways) {
        SCOPED_TRACE(name);
        // The QPointer turns null once the window is destroyed. Deleting a null pointer does
        // nothing, so the delete only frees a window that closing left alive.
        QPointer<CDlgAltDar> dlg = new CDlgAltDar(m_doc, m_profile, &m_frame);
        dlg->show();
        closeIt(dlg);
        DeleteClosed();
        EXPECT_TRUE(dlg.isNull());
        delete dlg;
    }
}

// ---- Parameters sheet ----

class SheetTest : public DialogsTest {
public:
    // The check boxes carry the profile keys they stand for as object names.
    static QCheckBox* Box(CSheetParam& sheet, const char* key) {
        return sheet.findChild<QCheckBox*>(QString::fromLatin1(key));
    }
    static QPushButton* Button(CSheetParam& sheet, const char* name) {
        return sheet.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The test compares this with the total number of hints, so no other hint may be sent.
    [[nodiscard]] size_t Refreshes() const {
        return static_cast<size_t>(
            std::count(m_view.m_hints.begin(), m_view.m_hints.end(), HINT_OPTIONS_CHANGED));
    }

protected:
};

TEST_F(SheetTest, ShowsItsPageAndButtons) {
    CSheetParam sheet(m_doc, m_profile);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Parameter"));
    const auto* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // The sheet has a single page.
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Allgemein"));
    EXPECT_EQ(Box(sheet, "AdrHex")->text(), QStringLiteral("Adressen hexadezimal anzeigen"));
    EXPECT_EQ(Box(sheet, "Flach")->text(),
              QStringLiteral("Flache Darstellung der Anzeigeelemente"));
    EXPECT_EQ(Box(sheet, "HexLen")->text(), QStringLiteral("Dateilänge hexadezimal anzeigen"));
    EXPECT_EQ(Button(sheet, "OK")->text(), QStringLiteral("OK"));
    EXPECT_EQ(Button(sheet, "Abbrechen")->text(), QStringLiteral("Abbrechen"));
    // The object name is spelled without the umlaut; the shown text has it.
    EXPECT_EQ(Button(sheet, "Uebernehmen")->text(), QStringLiteral("Übernehmen"));
}

TEST_F(SheetTest, ProfileValuesSetTheBoxes) {
    const struct {
        int value;
        bool checked;
    } cases[] = {{0, false}, {1, true}, {2, true}, {5, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        m_profile.WriteInt("Param", "HexLen", c.value);
        CSheetParam sheet(m_doc, m_profile);
        EXPECT_EQ(Box(sheet, "HexLen")->isChecked(), c.checked);
        EXPECT_FALSE(Box(sheet, "AdrHex")->isChecked());
    }
}

// What the user does, and what the profile and the views see afterwards.
TEST_F(SheetTest, WritesAllThreeOptionsOnlyAfterAClick) {
    struct SCase {
        const char* name;
        int adrHexBefore;
        std::function<void(CSheetParam&)> act;
        // -99: not written.
        int adrHex, flach, hexLen;
        size_t refreshes;
    };
    // Any click counts as a change, even two that end in the old state, and then OK writes all
    // three options with one refresh. Cancelling in either way writes nothing. AdrHex 5 shows as
    // unchecked, so a click on another box writes AdrHex as 0. Übernehmen writes but keeps the
    // sheet open.
    const SCase cases[] = {
        {"OK without a click", 0, [](CSheetParam& s) { Click(Button(s, "OK")); }, -99, -99, -99, 0},
        {"two clicks back to the old state, then OK", 0,
         [](CSheetParam& s) {
             Click(Box(s, "Flach"));
             Click(Box(s, "Flach"));
             Click(Button(s, "OK"));
         },
         0, 0, 0, 1},
        {"a click, then Abbrechen", 0,
         [](CSheetParam& s) {
             Click(Box(s, "HexLen"));
             Click(Button(s, "Abbrechen"));
         },
         -99, -99, -99, 0},
        {"a click, then Escape", 0,
         [](CSheetParam& s) {
             Click(Box(s, "HexLen"));
             QTest::keyClick(&s, Qt::Key_Escape);
         },
         -99, -99, -99, 0},
        {"AdrHex 5 in the profile, another box clicked", 5,
         [](CSheetParam& s) {
             Click(Box(s, "Flach"));
             Click(Button(s, "OK"));
         },
         0, 1, 0, 1},
        {"AdrHex 5 in the profile, OK without a click", 5,
         [](CSheetParam& s) { Click(Button(s, "OK")); }, 5, -99, -99, 0},
        {"every box clicked, then Übernehmen", 0,
         [](CSheetParam& s) {
             Click(Box(s, "AdrHex"));
             Click(Box(s, "Flach"));
             Click(Box(s, "HexLen"));
             Click(Button(s, "Uebernehmen"));
             EXPECT_TRUE(s.isVisible());
         },
         1, 1, 1, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(m_dir.File("pyxwell.ini").c_str());
        // Only a value other than 0 is written, so the other cases start with AdrHex unwritten.
        if (c.adrHexBefore != 0)
            m_profile.WriteInt("Param", "AdrHex", c.adrHexBefore);
        // Clearing the hints makes the counts belong to this case alone.
        m_view.m_hints.clear();
        CSheetParam sheet(m_doc, m_profile);
        sheet.show();
        c.act(sheet);
        EXPECT_EQ(Param("AdrHex"), c.adrHex);
        EXPECT_EQ(Param("Flach"), c.flach);
        EXPECT_EQ(Param("HexLen"), c.hexLen);
        EXPECT_EQ(Refreshes(), c.refreshes);
        EXPECT_EQ(m_view.m_hints.size(), c.refreshes);
    }
}

TEST_F(SheetTest, ApplyThenOkWritesOnce) {
    CSheetParam sheet(m_doc, m_profile);
    sheet.show();
    QPushButton* apply = Button(sheet, "Uebernehmen");
    // Übernehmen is enabled only while there is something to write.
    EXPECT_FALSE(apply->isEnabled());
    Click(Box(sheet, "AdrHex"));
    EXPECT_TRUE(apply->isEnabled());
    Click(apply);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(Param("AdrHex"), 1);
    EXPECT_EQ(Refreshes(), 1U);
    // A value changed behind the sheet's back stays: OK has nothing left to write.
    m_profile.WriteInt("Param", "AdrHex", 7);
    Click(Button(sheet, "OK"));
    EXPECT_EQ(Param("AdrHex"), 7);
    EXPECT_EQ(Refreshes(), 1U);
    EXPECT_FALSE(sheet.isVisible());
}

// Options that cannot be written say so: they live only in the profile and did not change.
TEST_F(SheetTest, OptionsThatCannotBeWrittenAreReported) {
    const std::string path = m_dir.File("fehlt/pyxwell.ini");
    CProfileStore unwritable(path);
    CSheetParam sheet(m_doc, unwritable);
    std::string text;
    // The callback replaces the message box, so the text is captured without a window to dismiss.
    sheet.SetMessageBox([&](const std::string& message) { text = message; });
    sheet.show();
    Click(Box(sheet, "AdrHex"));
    Click(Button(sheet, "OK"));
    EXPECT_EQ(text, "Die Einstellungen konnten nicht in " + path + " gespeichert werden.");
    // After the failure the option is still absent from the profile.
    EXPECT_EQ(unwritable.GetInt("Param", "AdrHex", -99), -99);
}

// ---- About box ----

TEST_F(DialogsTest, AboutBoxShowsTheVersionItIsGiven) {
    CAboutDlg about;
    // The version text is shown as given, commas included.
    about.m_strVersion = "10,2,300,4000";
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Info über Pyxwell"));
    const auto* version = about.findChild<QLabel*>(QStringLiteral("Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("10,2,300,4000"));
    const auto* icon = about.findChild<QLabel*>(QStringLiteral("Icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Pyxwell Version")));
    // Read anew at each showing.
    about.hide();
    about.m_strVersion = "2,0,1,1";
    about.show();
    EXPECT_EQ(version->text(), QStringLiteral("2,0,1,1"));
}

// PYX_PROGRAM_FILE names the built program file. The file version and the product version differ.
TEST(ProgramFile, CarriesItsVersion) {
    const auto info = CVersionInfo::Read(PYX_PROGRAM_FILE);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->FileVersionText(), "2,0,1,1");
    EXPECT_EQ(info->m_anProductVersion, (std::array<uint16_t, 4>{1, 0, 0, 1}));
    EXPECT_EQ(info->m_strDescription, "Dateiinhalt hexadezimal darstellen");
}

// The sheet and the about box convert each value on its own, the search dialog the edges of
// its controls, and the position bar rounds down: each keeps the geometry it always had.
TEST(DialogUnits, RoundsEachValueOrTheEdgesOrDown) {
    // With base values 6 and 13, a horizontal unit is a quarter of 6 and a vertical unit an eighth
    // of 13. X(3) is 4.5 and rounds to 5, while XDown gives 4. Y(1) is 1.625 and rounds to 2. Rect
    // converts each value, giving 2, 2, 2, 2. EdgeRect converts the edges instead: left 1.5 gives
    // 2 and right 3, so the width is 1; top 1.625 gives 2 and bottom 3.25 gives 3, so the height
    // is 1.
    const CDialogUnits du(6, 13);
    EXPECT_EQ(du.X(3), 5);
    EXPECT_EQ(du.XDown(3), 4);
    EXPECT_EQ(du.Y(1), 2);
    EXPECT_EQ(du.Rect(1, 1, 1, 1), QRect(2, 2, 2, 2));
    EXPECT_EQ(du.EdgeRect(1, 1, 1, 1), QRect(2, 2, 1, 1));
    EXPECT_EQ(du.Size(3, 1), QSize(5, 2));

    // A caption too wide for its control widens the horizontal unit until it fits.
    const QFontMetrics metrics(QApplication::font());
    const char* caption = "Verzeichnis (Trennzeichen Semikolon)";
    const CDialogUnits plain(metrics);
    // The caption is to fit in 10 horizontal units, and the unit widens until they reach at least
    // the caption's advance plus 2 pixels. The vertical unit stays the same, and a caption that
    // already fits, such as "i" in 100 units, changes nothing.
    const CDialogUnits widened(metrics, {{caption, 10, 2}});
    EXPECT_GE(widened.X(10), metrics.horizontalAdvance(QString::fromUtf8(caption)) + 2);
    EXPECT_EQ(widened.Y(8), plain.Y(8));
    EXPECT_EQ(CDialogUnits(metrics, {{"i", 100, 0}}).X(100), plain.X(100));
}

} // namespace
