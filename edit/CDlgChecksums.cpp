/*
 * Shows the checksums dialog and runs one CChecksums pass over the range it was given. Start hands
 * the task a copy of the stored range, so the pass can be started again, and the watcher's signals
 * then drive OnProgress and Finish. Finish takes the result and shows one of three things: an
 * error text, a note that the file changed, or the four values with "Kopieren" enabled. Stop is
 * called on reject and from the destructor, so the dialog waits for its workers before it goes.
 */
#include "edit/CDlgChecksums.h"

#include "platform/CFileError.h"
#include "platform/CPosixFile.h"
#include "text/GroupedNumber.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These are in the same order as the values a full pass delivers, so row i is filled from value i.
const char* const NAMES[] = {"CRC-32", "MD5", "SHA-1", "SHA-256"};
const char* const TEXT_CHANGES =
    "Die Werte schließen die ungespeicherten Änderungen im Bereich ein.";
const char* const TEXT_RUNNING = "Wird berechnet ...";
const char* const TEXT_ENDED_EARLY =
    "Die Datei ist kürzer geworden und endet vor dem Ende des Bereichs; es gibt keine Werte.";
const char* const TEXT_CHANGED =
    "Die Datei wurde während der Berechnung verändert. Es gibt keine Werte: sie gäben weder den "
    "Stand vorher noch den Stand nachher wieder.";
// The bar counts per-mille rather than bytes, so a range beyond the int range still fits the bar's
// int values.
constexpr int PROGRESS_STEPS = 1000;

QString Number(int64_t value) {
    return QString::fromStdString(GroupedNumber(value));
}

} // namespace

CDlgChecksums::CDlgChecksums(const std::string& path, int64_t start, int64_t length,
                             bool bWholeFile, std::vector<SByteChange> changes, QWidget* parent)
    : QDialog(parent), m_range{path, start, length, std::move(changes)}, m_pRange(new QLabel(this)),
      m_pChanges(new QLabel(this)), m_pProgress(new QProgressBar(this)),
      m_pMessage(new QLabel(this)), m_pCopy(new QPushButton(QStringLiteral("&Kopieren"), this)),
      m_pClose(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setWindowTitle(QStringLiteral("Prüfsummen"));
    m_pRange->setText(bWholeFile ? QStringLiteral("Die ganze Datei, %1 Byte").arg(Number(length))
                                 : QStringLiteral("Die Auswahl ab Position %1, %2 Byte")
                                       .arg(Number(start), Number(length)));
    m_pChanges->setText(QString::fromUtf8(TEXT_CHANGES));
    m_pChanges->setWordWrap(true);
    // The note is shown only when unsaved changes fall inside the range.
    m_pChanges->setVisible(!m_range.changes.empty());
    m_pProgress->setRange(0, PROGRESS_STEPS);
    m_pProgress->setTextVisible(false);
    m_pMessage->setWordWrap(true);

    auto* values = new QGridLayout;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (size_t i = 0; i < m_apValues.size(); ++i) {
        auto* field = new QLineEdit(this);
        field->setReadOnly(true);
        field->setFont(fixed);
        // Wide enough for the 64 digits of SHA-256.
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QString(66, u'0')));
        auto* label = new QLabel(QString::fromUtf8(NAMES[i]), this);
        label->setBuddy(field);
        values->addWidget(label, static_cast<int>(i), 0);
        values->addWidget(field, static_cast<int>(i), 1);
        m_apValues[i] = field;
    }
    // The button stays disabled until a pass has delivered values.
    m_pCopy->setEnabled(false);
    connect(m_pCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(CopyText()); });
    connect(m_pClose, &QPushButton::clicked, this, &CDlgChecksums::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pCopy);
    buttons->addWidget(m_pClose);

    connect(&m_watcher, &CTaskWatcher::progressed, this, &CDlgChecksums::OnProgress);
    connect(&m_watcher, &CTaskWatcher::finished, this, &CDlgChecksums::Finish);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pRange);
    layout->addWidget(m_pChanges);
    layout->addWidget(m_pProgress);
    layout->addWidget(m_pMessage);
    layout->addLayout(values);
    layout->addLayout(buttons);
}

CDlgChecksums::~CDlgChecksums() {
    Stop();
}

void CDlgChecksums::Start() {
    // A second Start while a pass runs does nothing.
    if (IsRunning())
        return;
    m_pMessage->setText(QString::fromUtf8(TEXT_RUNNING));
    // Clearing the values keeps CopyText empty while a new pass runs.
    m_values.clear();
    m_bRunning = true;
    CChecksums::Start(m_task, m_range, CChecksums::ALL);
    m_watcher.Watch(m_task);
}

void CDlgChecksums::OnProgress(qint64 nDone, qint64 nTotal) {
    // An empty range has a total of zero, and dividing by it is avoided; the bar then stays put
    // until Finish fills it. For example, 3 of 6 GiB done gives 0.5 × 1000 = 500.
    if (nTotal > 0)
        m_pProgress->setValue(static_cast<int>(static_cast<double>(nDone) /
                                               static_cast<double>(nTotal) * PROGRESS_STEPS));
}

void CDlgChecksums::Finish() {
    // Whatever the outcome, the pass is over: the bar is filled and the button turns from
    // "Abbrechen" to "Schließen".
    m_bRunning = false;
    m_pProgress->setValue(PROGRESS_STEPS);
    m_pClose->setText(QStringLiteral("Schließen"));
    CChecksums::SResult result;
    try {
        // A read failure comes out of Take as CFileError and shows its German text; any other
        // exception shows its what() text.
        result = m_task.Take();
    } catch (const CFileError& error) {
        m_pMessage->setText(QString::fromStdString(error.Text()));
        return;
    } catch (const std::exception& error) {
        m_pMessage->setText(QString::fromUtf8(error.what()));
        return;
    }
    // Here no values are set, so "Kopieren" stays disabled.
    if (result.outcome == ETaskOutcome::SourceChanged) {
        m_pMessage->setText(
            QString::fromUtf8(result.bEndedEarly ? TEXT_ENDED_EARLY : TEXT_CHANGED));
        return;
    }
    m_pMessage->clear();
    m_values = std::move(result.values);
    // The loop is bounded by both sizes, so a result with fewer values fills only the first rows.
    for (size_t i = 0; i < m_values.size() && i < m_apValues.size(); ++i)
        m_apValues[i]->setText(QString::fromStdString(m_values[i].hex));
    // A stopped pass delivers no values, so the button stays disabled.
    m_pCopy->setEnabled(!m_values.empty());
}

QString CDlgChecksums::CopyText() const {
    return QString::fromStdString(CChecksums::Lines(m_values));
}

// The window waits here for the workers: a stop is heard within a block, or a piece of a hole.
void CDlgChecksums::Stop() {
    m_watcher.Release();
    m_task.Stop();
    m_task.Join();
    m_bRunning = false;
}

// A running pass is stopped and joined before the dialog closes.
void CDlgChecksums::reject() {
    Stop();
    QDialog::reject();
}
