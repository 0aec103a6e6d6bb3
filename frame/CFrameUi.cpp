/*
 * Shows the program's message boxes, questions and file dialogs through Qt, and runs a long copy
 * on a worker thread behind a progress dialog. Every box is parented on m_pParent, a QPointer that
 * turns null when the window is destroyed, and is captioned with the program's title. The three
 * path questions all go through AskFile, which converts between the file system's byte names and
 * QString. RunWithProgress blocks its caller in nested event loops until the worker has ended.
 */
#include "frame/CFrameUi.h"

#include "app/AppTitle.h"
#include "doc/CCopyProgress.h"
#include "platform/CFileError.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

const QString FILTER_ALL = QStringLiteral("Alle Dateien (*)");
const QString FILTER_MARKS = QStringLiteral("Markierungsdatei (*.mrk)");
// The dialog counts in thousandths, so file sizes beyond the range of int never reach
// QProgressDialog.
constexpr int PROGRESS_STEPS = 1000;
constexpr int PROGRESS_POLL_MS = 50;

} // namespace

void CFrameUi::Warn(QWidget* pParent, const QString& text, QMessageBox::Icon icon) {
    // NoButton first and then one added button, so the box carries its own button text.
    QMessageBox box(icon, QString::fromUtf8(APP_TITLE), text, QMessageBox::NoButton, pParent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void CFrameUi::ShowMessage(const std::string& text) {
    Warn(m_pParent, QString::fromStdString(text));
}

void CFrameUi::ShowInfo(const std::string& text) {
    Warn(m_pParent, QString::fromStdString(text), QMessageBox::Information);
}

// qApp is the context, so the call still runs after this object is destroyed; the copied QPointer
// is null by then if the window is gone, and the box then has no parent.
void CFrameUi::ShowMessageLater(const std::string& text) {
    // Nothing of this object is used later: it may be gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [parent = m_pParent, message = QString::fromStdString(text)] { Warn(parent, message); },
        Qt::QueuedConnection);
}

void CFrameUi::ReportFileError(const CFileError& error) {
    Warn(m_pParent, QString::fromStdString(error.Text()));
}

IDocUi::Answer CFrameUi::AskYesNoCancel(const std::string& text) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(APP_TITLE),
                    QString::fromStdString(text), QMessageBox::NoButton, m_pParent);
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    // Anything but Ja or Nein counts as Cancel.
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return Answer::Cancel;
}

bool CFrameUi::AskFile(bool save, bool mustExist, const QString& filters, const QString& suffix,
                       const std::string& proposed, std::string& chosen) {
    QFileDialog dialog(m_pParent,
                       save ? QStringLiteral("Speichern unter") : QStringLiteral("Öffnen"));
    // Qt's own dialog, so that it speaks German whatever the desktop's dialogs would.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    if (!proposed.empty()) {
        // decodeName and encodeName map between the file system's byte names and QString, so the
        // chosen path comes back in the same byte form.
        const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(proposed)));
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    // On cancel, chosen is left as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    return true;
}

bool CFrameUi::AskOpenPath(std::string& chosen) {
    return AskFile(false, true, FILTER_ALL, QString(), std::string(), chosen);
}

bool CFrameUi::AskSaveAsPath(const std::string& proposed, std::string& chosen) {
    return AskFile(true, false, FILTER_ALL, QString(), proposed, chosen);
}

bool CFrameUi::AskMarksPath(bool save, const std::string& proposed, std::string& chosen) {
    return AskFile(save, false, FILTER_MARKS + QStringLiteral(";;") + FILTER_ALL,
                   QStringLiteral("mrk"), proposed, chosen);
}

void CFrameUi::RunWithProgress(const std::string& text, CCopyProgress& progress,
                               const std::function<void()>& work) {
    // The worker writes finished while the GUI thread reads it.
    std::atomic<bool> finished{false};
    QEventLoop loop;
    // The worker uses these locals by reference; the join at the end keeps them alive until it is
    // done.
    std::thread worker([&] {
        work();
        finished = true;
        // The end shows at once, not at the next look of the timer.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer poll;
    poll.setInterval(PROGRESS_POLL_MS);
    QElapsedTimer clock;
    clock.start();
    // First a moment in which the window keeps painting but takes no input, so that a short
    // copy shows no dialog; the document must not change under the copy.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The first loop ends at whichever comes first: the end of the work or PROGRESS_DELAY_MS.
        if (finished || clock.elapsed() >= PROGRESS_DELAY_MS)
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // Then the dialog, modal to every window of the program, so that nothing but
        // "Abbrechen" can be done until the copy has ended.
        QProgressDialog dialog(QString::fromStdString(text), QStringLiteral("Abbrechen"), 0,
                               PROGRESS_STEPS, m_pParent);
        dialog.setWindowTitle(QString::fromUtf8(APP_TITLE));
        dialog.setWindowModality(Qt::ApplicationModal);
        // The dialog neither closes nor resets on reaching the maximum; only the end of the work
        // ends it.
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setMinimumDuration(0);
        // The dialog hides itself when cancelled; it stays up, and everything else blocked,
        // until the copy has stopped and dropped its temporary file.
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
            progress.Cancel();
            dialog.setLabelText(QStringLiteral("Abbrechen ..."));
            if (auto* button = dialog.findChild<QPushButton*>())
                button->setEnabled(false);
            dialog.show();
        });
        // The delay check is removed, or it would end the second loop at once.
        QObject::disconnect(&poll, nullptr, &loop, nullptr);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished) {
                loop.quit();
                return;
            }
            // Example: 300 of 1200 bytes done gives 0.25 * 1000 = 250. A total of 0 sets nothing,
            // and after a cancel the bar stands still.
            const int64_t total = progress.Total();
            if (total > 0 && !progress.IsCancelled())
                dialog.setValue(static_cast<int>(static_cast<double>(progress.Done()) /
                                                 static_cast<double>(total) * PROGRESS_STEPS));
        });
        dialog.show();
        loop.exec();
    }
    // Reached only after finished is set, so the join waits at most for the worker's last step.
    worker.join();
}
