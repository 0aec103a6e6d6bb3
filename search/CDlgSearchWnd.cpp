/*
 * Builds the window of the search dialog and lays out each control at a fixed place given in
 * dialog units, which CDialogUnits converts to pixels from the font and the measured captions. The
 * tab chain follows the template order. The text field accepts only characters that TextTo1252 can
 * convert. Accept does nothing, so Enter never closes the window. Escape and the close box only
 * emit closeRequested, so the owner decides when the window goes. CDlgSearch works with the
 * controls through the public pointers.
 */
#include "search/CDlgSearchWnd.h"

#include "ui/CDialogUnits.h"
#include "search/CEditHexSuch.h"
#include "search/CNeuListCtrl.h"
#include "search/SearchPatternBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QValidator>

#include <string>

namespace {

// The size of the window in dialog units; du.X and du.Y turn it into pixels, and the window keeps
// that size.
constexpr int DIALOG_WIDTH = 426;
constexpr int DIALOG_HEIGHT = 223;
// Shown below the name patterns and also measured as one of the calibration captions, so both uses
// must keep the same text.
const char* const HINT_TEXT = "Test.doc; a*.b*; *;      (nicht: *x.dat)";

// The text field takes only characters that have a Windows-1252 byte; any other typed or
// pasted character is refused with the beep.
class CText1252Validator : public QValidator {
public:
    using QValidator::QValidator;

    // The converted bytes are thrown away; only whether TextTo1252 succeeds decides. Returning
    // Invalid makes the line edit refuse the whole change, so a paste with one unconvertible
    // character inserts nothing.
    State validate(QString& input, int&) const override {
        std::string bytes;
        if (TextTo1252(input.toStdU32String(), bytes))
            return Acceptable;
        QApplication::beep();
        return Invalid;
    }
};

// Takes a rectangle in dialog units, sets it through EdgeRect and returns the same pointer with
// its own type, so callers can store it in a typed member. Labels and group boxes get an empty
// object name.
template <typename T>
T* Place(T* widget, const CDialogUnits& du, int x, int y, int w, int h, const char* name) {
    widget->setGeometry(du.EdgeRect(x, y, w, h));
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// CustomizeWindowHint shows only the hints listed here: title, system menu, minimize and close. No
// maximize button appears, which matches the fixed size.
CDlgSearchWnd::CDlgSearchWnd(CHitList& hits, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    // Modeless, so the main window stays usable while searches run.
    setModal(false);
    setSizeGripEnabled(false);
    setWindowTitle(QStringLiteral("Suchen"));
    BuildControls(hits);
    SetTabOrder();
}

void CDlgSearchWnd::BuildControls(CHitList& hits) {
    // The pixels that a check box, a radio button or a push button needs beside its caption. Each
    // entry below pairs a caption with its template width and these extra pixels for CDialogUnits.
    const QStyle* style = this->style();
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 4;
    const int radio = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                      style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + 4;
    const int button = 2 * style->pixelMetric(QStyle::PM_ButtonMargin) + 4;
    const CDialogUnits du(fontMetrics(), {{"Verzeichnis (Trennzeichen Semikolon)", 121, 2},
                                          {"Dateiname (Trennzeichen Semikolon)", 119, 2},
                                          {HINT_TEXT, 117, 2},
                                          {"Unterverzeichnisse", 76, indicator},
                                          {"Groß- Kleinschreibung", 85, indicator},
                                          {"ASCII", 34, radio},
                                          {"Hex", 29, radio},
                                          {"Suchen", 44, button},
                                          {"Anzeigen", 44, button},
                                          {"Abbrechen", 44, button}});
    setFixedSize(du.X(DIALOG_WIDTH), du.Y(DIALOG_HEIGHT));

    // Created in the order of the tab stops; the group boxes first so they lie beneath.
    Place(new QGroupBox(QStringLiteral("Dateiauswahl"), this), du, 4, 4, 140, 91, "");
    Place(new QLabel(QStringLiteral("Verzeichnis (Trennzeichen Semikolon)"), this), du, 8, 16, 121,
          8, "");
    m_pEditDirs = Place(new QLineEdit(this), du, 8, 26, 117, 12, "IDC_VERZEICHNIS");
    m_btnWaehlen = Place(new QPushButton(QStringLiteral("..."), this), du, 128, 26, 12, 12,
                         "IDC_VERZ_WAEHLEN");
    m_pCheckSubdirs = Place(new QCheckBox(QStringLiteral("Unterverzeichnisse"), this), du, 8, 42,
                            76, 9, "IDC_UNTERVERZ");
    Place(new QLabel(QStringLiteral("Dateiname (Trennzeichen Semikolon)"), this), du, 8, 57, 119, 8,
          "");
    m_pEditPatterns = Place(new QLineEdit(this), du, 8, 67, 117, 12, "IDC_DATEIMUSTER");
    auto* hint =
        Place(new QLabel(QString::fromUtf8(HINT_TEXT), this), du, 8, 82, 117, 8, "IDC_HINWEIS");
    QPalette hintColours = hint->palette();
    hintColours.setColor(QPalette::WindowText, QColor(0, 0, 128));
    hint->setPalette(hintColours);

    Place(new QGroupBox(QStringLiteral("Enthaltene Zeichen"), this), du, 4, 103, 140, 72, "");
    m_pRadioAscii = Place(new QRadioButton(QStringLiteral("ASCII"), this), du, 8, 114, 34, 10,
                          "IDC_MODUS_ASCII");
    m_pRadioHex =
        Place(new QRadioButton(QStringLiteral("Hex"), this), du, 8, 148, 29, 10, "IDC_MODUS_HEX");
    m_pEditText = Place(new QLineEdit(this), du, 45, 114, 89, 12, "IDC_TEXT");
    // The text field takes at most TEXT_LIMIT (128) characters, whatever the validator accepts.
    m_pEditText->setMaxLength(TEXT_LIMIT);
    // The validator is parented to the edit, so it is deleted together with it.
    m_pEditText->setValidator(new CText1252Validator(m_pEditText));
    m_pCheckCase = Place(new QCheckBox(QStringLiteral("Groß- Kleinschreibung"), this), du, 46, 129,
                         85, 9, "IDC_GROSS_KLEIN");
    // Twelve byte fields in two rows of six, 16 units apart. For example, i = 7 lies in the second
    // row at x = 45 + 16 × 1 = 61, y = 159, and is named IDC_HEXFELD8.
    for (int i = 0; i < HEX_FIELDS; ++i) {
        const std::string name = "IDC_HEXFELD" + std::to_string(i + 1);
        m_hexFields[static_cast<size_t>(i)] = Place(new CEditHexSuch(this), du, 45 + 16 * (i % 6),
                                                    i < 6 ? 146 : 159, 14, 12, name.c_str());
    }

    m_progress = Place(new QProgressBar(this), du, 4, 179, 86, 9, "IDC_BALKEN");
    m_progress->setTextVisible(false);
    m_txtFortschritt = Place(new QLabel(this), du, 94, 179, 50, 8, "IDC_FORTSCHRITT");
    m_txtDateiname = Place(new QLabel(this), du, 4, 193, 137, 8, "IDC_DATEINAME");
    m_btnSuchen =
        Place(new QPushButton(QStringLiteral("Suchen"), this), du, 4, 206, 44, 14, "IDC_SUCHEN");
    // Enter presses Suchen. Because accept is empty, the window stays open afterwards.
    m_btnSuchen->setDefault(true);
    m_btnAnzeigen = Place(new QPushButton(QStringLiteral("Anzeigen"), this), du, 51, 206, 44, 14,
                          "IDC_ANZEIGEN");
    m_btnAbbrechen = Place(new QPushButton(QStringLiteral("Abbrechen"), this), du, 99, 206, 44, 14,
                           "IDC_ABBRECHEN");
    // The list shows the CHitList that the caller owns and passed to the constructor; the window
    // keeps no copy.
    m_list = Place(new CNeuListCtrl(hits, this), du, 149, 4, 273, 215, "IDC_TREFFER");
}

// QWidget::setTabOrder links pairs, so the loop chains each widget to the one before it. The first
// widget in the array only becomes the anchor. The hex fields follow the case box, then come the
// three buttons and finally the list.
void CDlgSearchWnd::SetTabOrder() {
    // Tab order of the template: the statics and the progress bar take no focus.
    QWidget* order[] = {m_pEditDirs,   m_btnWaehlen, m_pCheckSubdirs, m_pEditPatterns,
                        m_pRadioAscii, m_pRadioHex,  m_pEditText,     m_pCheckCase};
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (previous != nullptr)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    for (CEditHexSuch* field : m_hexFields) {
        QWidget::setTabOrder(previous, field);
        previous = field;
    }
    for (QWidget* w : {static_cast<QWidget*>(m_btnSuchen), static_cast<QWidget*>(m_btnAnzeigen),
                       static_cast<QWidget*>(m_btnAbbrechen), static_cast<QWidget*>(m_list)}) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// Enter presses the default button; the dialog itself never closes on it.
void CDlgSearchWnd::SetMode(int nMode) {
    // Exclusive buttons cannot all be unchecked.
    m_pRadioAscii->setAutoExclusive(false);
    // Exclusivity is switched back on only after both states are set; otherwise setting both to
    // false would leave one checked. Once it is on again, the user's clicks stay exclusive.
    m_pRadioHex->setAutoExclusive(false);
    m_pRadioAscii->setChecked(nMode == 0);
    m_pRadioHex->setChecked(nMode == 1);
    m_pRadioAscii->setAutoExclusive(true);
    m_pRadioHex->setAutoExclusive(true);
}

// QDialog::accept would hide the window. Leaving it empty keeps the default button, and Enter,
// from closing the window.
void CDlgSearchWnd::accept() {}

// Escape does not hide the window; the owner receives the request and may refuse it or destroy the
// window itself.
void CDlgSearchWnd::reject() {
    emit closeRequested();
}

void CDlgSearchWnd::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open until the owner destroys it, for example while a
    // search is still under way.
    event->ignore();
    emit closeRequested();
}
