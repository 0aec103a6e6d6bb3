/*
 * Runs the search for a text or hex bytes in one open file. OnSuchen turns the input into a
 * ContentPattern with ParseFindText, starts m_find with it, and starts a QBasicTimer that looks
 * every POLL_MS milliseconds. Each look moves the progress bar, and once Done reports the end,
 * Finish shows the error or the overflow note, or accepts the dialog and hands the positions and
 * the replace choice to the found handler. SetBusy keeps the inputs and the two action buttons in
 * step with m_bBusy. "Abbrechen", Escape, the close box and the end of a scan all go through
 * StopScan, which stops and joins the worker before the busy state is left.
 */
#include "search/CDlgFindInFile.h"

#include "ui/CMarksModeBox.h"
#include "doc/CMarkCollector.h"
#include "search/FindText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const char* const TEXT_TITLE = "In Datei suchen";
const char* const TEXT_CHANGED = "Die Datei hat ungespeicherte Änderungen: durchsucht wird sie, "
                                 "wie sie auf dem Datenträger steht.";
const char* const TEXT_TOO_MANY =
    "Die Datei enthält zu viele Fundstellen, um sie alle zu markieren: Sie passen nicht in den "
    "Arbeitsspeicher. Die Markierungen bleiben, wie sie waren.";
constexpr int POLL_MS = 50;

} // namespace

CDlgFindInFile::CDlgFindInFile(QWidget* parent)
    : QDialog(parent), m_find(CMarkCollector::DefaultLimit()) {
    setWindowTitle(QString::fromUtf8(TEXT_TITLE));

    auto* chars = new QGroupBox(QStringLiteral("Enthaltene Zeichen"), this);
    m_pAscii = new QRadioButton(QStringLiteral("ASCII"), chars);
    m_pHex = new QRadioButton(QStringLiteral("Hex"), chars);
    m_pAscii->setChecked(true);
    m_pText = new QLineEdit(chars);
    m_pText->setToolTip(QStringLiteral("Text oder bis zu 128 Hex-Bytes (4D 5A oder 4D5A)"));
    m_pCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), chars);
    auto* charsGrid = new QGridLayout(chars);
    charsGrid->addWidget(m_pText, 0, 0, 1, 2);
    charsGrid->addWidget(m_pAscii, 1, 0);
    charsGrid->addWidget(m_pHex, 1, 1);
    charsGrid->addWidget(m_pCase, 2, 0, 1, 2);

    auto* marks = new CMarksModeBox(QStringLiteral("Fundstellen"), this);
    m_pReplace = marks->ReplaceMode();
    m_pAdd = marks->AddMode();

    m_pChanged = new QLabel(QString::fromUtf8(TEXT_CHANGED), this);
    m_pChanged->setWordWrap(true);
    m_pProgress = new QProgressBar(this);
    // Progress comes in the units of CFindInFile::PROGRESS_FULL, so the bar needs no rescaling for
    // the file's length.
    m_pProgress->setRange(0, CFindInFile::PROGRESS_FULL);
    m_pProgress->setTextVisible(false);
    m_pMessage = new QLabel(this);
    m_pMessage->setWordWrap(true);

    m_pSuchen = new QPushButton(QStringLiteral("Suchen"), this);
    m_pAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_pSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    // Only "Suchen" answers Enter; with autoDefault off, focusing "Abbrechen" or "Schließen" does
    // not make it the default button.
    m_pSuchen->setDefault(true);
    m_pAbbrechen->setAutoDefault(false);
    m_pSchliessen->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pSuchen);
    buttons->addWidget(m_pAbbrechen);
    buttons->addStretch(1);
    buttons->addWidget(m_pSchliessen);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chars);
    layout->addWidget(marks);
    layout->addWidget(m_pChanged);
    layout->addWidget(m_pProgress);
    layout->addWidget(m_pMessage);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_pSuchen, &QPushButton::clicked, this, &CDlgFindInFile::OnSuchen);
    connect(m_pAbbrechen, &QPushButton::clicked, this, &CDlgFindInFile::OnAbbrechen);
    connect(m_pSchliessen, &QPushButton::clicked, this, &CDlgFindInFile::reject);
    // Hex bytes are compared exactly: the case box has nothing to say for them.
    connect(m_pHex, &QRadioButton::toggled, m_pCase,
            [this](bool hex) { m_pCase->setEnabled(!hex && !m_bBusy); });
    // Sets the starting states: "Abbrechen" is disabled, and the case box is enabled because ASCII
    // is checked.
    SetBusy(false);
}

CDlgFindInFile::~CDlgFindInFile() = default;

// m_nLength only feeds the progress of the scan; the path is what is read.
void CDlgFindInFile::Prepare(const std::string& path, const std::string& name, int64_t length,
                             bool bHasChanges) {
    m_strPath = path;
    m_strName = name;
    m_nLength = length;
    // The note is shown only for a file with unsaved changes; the dialog's fixed-size layout
    // shrinks when it is hidden.
    m_pChanged->setVisible(bHasChanges);
    m_pMessage->clear();
    m_pProgress->setValue(0);
}

void CDlgFindInFile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_pText->setFocus(Qt::OtherFocusReason);
    m_pText->selectAll();
}

void CDlgFindInFile::SetBusy(bool bBusy) {
    m_bBusy = bBusy;
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_pText, m_pAscii, m_pHex, m_pReplace, m_pAdd, m_pSuchen})
        input->setEnabled(!bBusy);
    // The hex toggle lambda also sets this box, so both places test the same two conditions and
    // agree whichever runs last.
    m_pCase->setEnabled(!bBusy && !m_pHex->isChecked());
    m_pAbbrechen->setEnabled(bBusy);
}

void CDlgFindInFile::OnSuchen() {
    if (m_bBusy)
        return;
    ContentPattern pattern;
    std::string message;
    // toUcs4 gives one element per code point, so a character outside the BMP is not split into a
    // surrogate pair.
    const QList<uint> chars = m_pText->text().toUcs4();
    const std::u32string text(chars.begin(), chars.end());
    // A failed parse starts nothing and leaves the busy state as it was; the text is selected so
    // it can be typed over.
    if (!ParseFindText(text, m_pHex->isChecked(), m_pCase->isChecked(), pattern, message)) {
        ShowMessage(QString::fromUtf8(message));
        m_pText->setFocus(Qt::OtherFocusReason);
        m_pText->selectAll();
        return;
    }
    m_pMessage->clear();
    m_pProgress->setValue(0);
    // Read once at the start; the handler gets the mode that held when "Suchen" was pressed.
    m_bReplace = m_pReplace->isChecked();
    SetBusy(true);
    m_find.Start(m_strPath, pattern, m_nLength);
    m_poll.start(POLL_MS, this);
}

void CDlgFindInFile::ShowMessage(const QString& text) {
    m_pMessage->setText(text);
    // The window takes the height of the wrapped text now, not at the next layout pass.
    layout()->activate();
}

void CDlgFindInFile::OnAbbrechen() {
    if (!m_bBusy)
        return;
    // Nothing changes, also when the scan came through before the window looked.
    StopScan();
    // After the join, the bar holds the point where the scan stood.
    m_pProgress->setValue(m_find.Progress());
    m_pText->setFocus(Qt::OtherFocusReason);
}

void CDlgFindInFile::timerEvent(QTimerEvent* event) {
    // Timers other than the poll are handed to the base class.
    if (event->timerId() != m_poll.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    m_pProgress->setValue(m_find.Progress());
    if (m_find.Done())
        Finish();
}

void CDlgFindInFile::StopScan() {
    // A scan that is through has nothing left to stop.
    m_find.Stop();
    // Wait joins the worker, so Error, Overflowed and the positions are no longer written while
    // Finish reads them.
    m_find.Wait();
    m_poll.stop();
    SetBusy(false);
}

void CDlgFindInFile::Finish() {
    StopScan();
    m_pProgress->setValue(m_find.Progress());
    if (const std::optional<CFileError>& error = m_find.Error()) {
        // The cause is kept, but the message names the file by m_strName and not by the path that
        // was read.
        const CFileError shown(error->Cause(), m_strName);
        ShowMessage(QFile::decodeName(shown.Path().c_str()) + QLatin1Char('\n') +
                    QString::fromStdString(shown.Text()));
        return;
    }
    if (m_find.Overflowed()) {
        ShowMessage(QString::fromUtf8(TEXT_TOO_MANY));
        return;
    }
    // The dialog is closed before the handler changes the marks; TakePositions hands over the
    // collected positions.
    accept();
    if (m_fnFound)
        m_fnFound(m_find.TakePositions(), m_bReplace);
}

void CDlgFindInFile::reject() {
    // A running scan is joined before the dialog closes, so no worker stays behind.
    if (m_bBusy)
        StopScan();
    QDialog::reject();
}
