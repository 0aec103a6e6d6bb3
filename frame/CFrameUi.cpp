#include "frame/CFrameUi.h"

#include "platform/CFileError.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QPushButton>
#include <QStringList>

namespace {

const QString TITLE = QStringLiteral("Pyxwell");
const QString FILTER_ALL = QStringLiteral("Alle Dateien (*)");
const QString FILTER_MARKS = QStringLiteral("Markierungsdatei (*.mrk)");

} // namespace

void CFrameUi::Warn(QWidget* pParent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, TITLE, text, QMessageBox::NoButton, pParent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void CFrameUi::ShowMessage(const std::string& text) {
    Warn(m_pParent, QString::fromStdString(text));
}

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
    QMessageBox box(QMessageBox::Question, TITLE, QString::fromStdString(text),
                    QMessageBox::NoButton, m_pParent);
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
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
        const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(proposed)));
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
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
