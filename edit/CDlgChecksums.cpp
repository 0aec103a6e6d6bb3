#include "edit/CDlgChecksums.h"

#include "edit/CRangeReader.h"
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
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const char* const NAMES[] = {"CRC-32", "MD5", "SHA-1", "SHA-256"};
const char* const TEXT_CHANGES =
    "Die Werte schließen die ungespeicherten Änderungen im Bereich ein.";
const char* const TEXT_RUNNING = "Wird berechnet ...";
const char* const TEXT_ENDED_EARLY =
    "Die Datei ist kürzer geworden und endet vor dem Ende des Bereichs; es gibt keine Werte.";
constexpr int PROGRESS_STEPS = 1000;
constexpr int POLL_MS = 50;

QString Number(int64_t value) {
    return QString::fromStdString(GroupedNumber(value));
}

} // namespace

CDlgChecksums::CDlgChecksums(const std::string& path, int64_t start, int64_t length,
                             bool bWholeFile, std::vector<SByteChange> changes, QWidget* parent)
    : QDialog(parent), m_strPath(path), m_nStart(start), m_nLength(length),
      m_changes(std::move(changes)), m_pRange(new QLabel(this)), m_pChanges(new QLabel(this)),
      m_pProgress(new QProgressBar(this)), m_pMessage(new QLabel(this)),
      m_pCopy(new QPushButton(QStringLiteral("&Kopieren"), this)),
      m_pClose(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setWindowTitle(QStringLiteral("Prüfsummen"));
    m_pRange->setText(bWholeFile ? QStringLiteral("Die ganze Datei, %1 Byte").arg(Number(length))
                                 : QStringLiteral("Die Auswahl ab Position %1, %2 Byte")
                                       .arg(Number(start), Number(length)));
    m_pChanges->setText(QString::fromUtf8(TEXT_CHANGES));
    m_pChanges->setWordWrap(true);
    m_pChanges->setVisible(!m_changes.empty());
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
    m_pCopy->setEnabled(false);
    connect(m_pCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(CopyText()); });
    connect(m_pClose, &QPushButton::clicked, this, &CDlgChecksums::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pCopy);
    buttons->addWidget(m_pClose);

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
    if (IsRunning())
        return;
    m_pMessage->setText(QString::fromUtf8(TEXT_RUNNING));
    m_bDone = false;
    m_worker = std::thread([this] {
        try {
            CPosixFile file;
            file.OpenRead(m_strPath);
            CRangeReader reader(file, m_nStart, m_nLength, m_changes);
            m_result = CChecksums::Compute(reader, CChecksums::ALL, m_progress, m_values);
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_bDone = true;
    });
    m_poll.start(POLL_MS, this);
}

void CDlgChecksums::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_poll.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    if (m_bDone) {
        Finish();
        return;
    }
    const int64_t total = m_progress.Total();
    if (total > 0)
        m_pProgress->setValue(static_cast<int>(static_cast<double>(m_progress.Done()) /
                                               static_cast<double>(total) * PROGRESS_STEPS));
}

void CDlgChecksums::Finish() {
    m_poll.stop();
    if (m_worker.joinable())
        m_worker.join();
    m_pProgress->setValue(PROGRESS_STEPS);
    m_pClose->setText(QStringLiteral("Schließen"));
    if (m_failure) {
        try {
            std::rethrow_exception(m_failure);
        } catch (const CFileError& error) {
            m_pMessage->setText(QString::fromStdString(error.Text()));
        } catch (const std::exception& error) {
            m_pMessage->setText(QString::fromUtf8(error.what()));
        }
        return;
    }
    if (m_result == CChecksums::EResult::EndedEarly) {
        m_pMessage->setText(QString::fromUtf8(TEXT_ENDED_EARLY));
        return;
    }
    m_pMessage->clear();
    for (size_t i = 0; i < m_values.size() && i < m_apValues.size(); ++i)
        m_apValues[i]->setText(QString::fromStdString(m_values[i].hex));
    m_pCopy->setEnabled(!m_values.empty());
}

QString CDlgChecksums::CopyText() const {
    if (!m_bDone || IsRunning())
        return {};
    return QString::fromStdString(CChecksums::Lines(m_values));
}

void CDlgChecksums::Stop() {
    m_progress.Cancel();
    m_poll.stop();
    if (m_worker.joinable())
        m_worker.join();
}

void CDlgChecksums::reject() {
    Stop();
    QDialog::reject();
}
