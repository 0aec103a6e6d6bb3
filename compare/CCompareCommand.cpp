/*
 * Ties a CComparison to the main window. The constructor adds a hidden status label, routes the
 * comparison's change notices to UpdateStatus and filters the view's tooltip events. "Vergleichen
 * mit ..." opens a reused dialog, and its acceptance calls CompareWith. CompareWith starts the
 * comparison and a progress dialog. When that dialog ends, Finish takes the result, which may hold
 * the comparison and so refresh the label and emit Changed.
 */
#include "compare/CCompareCommand.h"

#include "compare/CDlgCompare.h"
#include "compare/CDlgCompareProgress.h"
#include "doc/CPyxwellDoc.h"
#include "ui/DecodePath.h"
#include "frame/IFrameUi.h"
#include "doc/CMarkCollector.h"
#include "view/CPyxwellView.h"

#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolTip>

// The QObject parent is the window, so the command is deleted with it. The label is created on the
// status bar.
CCompareCommand::CCompareCommand(CPyxwellDoc& doc, IFrameUi& ui, QMainWindow& window,
                                 QStatusBar& statusBar, CPyxwellView& view)
    : QObject(&window), m_doc(doc), m_ui(ui), m_window(window), m_view(view),
      m_comparison(doc, ui, CMarkCollector::DefaultLimit()), m_pStatus(new QLabel(&statusBar)) {
    m_pStatus->setObjectName(QStringLiteral("Vergleichsdatei"));
    m_pStatus->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_pStatus->setContentsMargins(2, 0, 2, 0);
    // At the right edge, after the number panes.
    statusBar.addPermanentWidget(m_pStatus);
    // Hidden until a comparison is held; UpdateStatus shows it.
    m_pStatus->hide();
    // Every change of the held comparison refreshes the label and emits Changed.
    m_comparison.SetChangedHandler([this] { UpdateStatus(); });
    m_view.installEventFilter(this);
}

// The status label and the view may be gone already: the window deletes its children first.
CCompareCommand::~CCompareCommand() {
    // Cleared so that no notice from the comparison, while it is torn down, calls UpdateStatus on
    // a label that may be gone.
    m_comparison.SetChangedHandler({});
}

void CCompareCommand::OnVergleichen() {
    // The dialog is made once and kept. Its accepted connection is made only here, so each
    // acceptance starts one comparison.
    if (m_pDialog == nullptr) {
        m_pDialog = new CDlgCompare(&m_window);
        m_pDialog->SetBrowseHandler(
            [this](std::string& chosen) { return m_ui.AskOpenPath(chosen); });
        connect(m_pDialog, &QDialog::accepted, this,
                [this] { CompareWith(m_pDialog->Path(), m_pDialog->Replace()); });
    }
    // The dialog is told whether the document has unsaved changes.
    m_pDialog->Prepare(m_doc.HasChanges());
    // Window-modal without a nested event loop; the comparison runs once it is accepted.
    m_pDialog->open();
}

void CCompareCommand::OnVergleichBeenden() {
    m_comparison.End();
}

void CCompareCommand::CompareWith(const std::string& path, bool bReplace) {
    // Start refuses when no file is open or a comparison already runs, and reports its own open
    // errors. In those cases no progress dialog is made.
    if (!m_comparison.Start(path, bReplace))
        return;
    auto* progress =
        new CDlgCompareProgress(QString::fromStdString(m_comparison.ProgressText()), &m_window);
    m_pProgress = progress;
    connect(progress, &CDlgCompareProgress::stopAsked, this, [this] { m_comparison.Stop(); });
    // The progress dialog sends this signal itself, so it is deleted later rather than at once.
    // Finish then takes the task's outcome and shows the result.
    connect(progress, &CDlgCompareProgress::ended, this, [this, progress] {
        progress->deleteLater();
        m_pProgress = nullptr;
        m_comparison.Finish();
    });
    progress->Watch(m_comparison.Task());
}

void CCompareCommand::UpdateStatus() {
    // With no comparison held, the label is hidden and emptied, and Changed still tells listeners
    // that it was dropped.
    if (!m_comparison.IsActive()) {
        m_pStatus->hide();
        m_pStatus->clear();
        emit Changed();
        return;
    }
    const QString path = DecodePath(m_comparison.OtherPath());
    // The label shows only the file name; the tooltip shows the whole decoded path.
    m_pStatus->setText(QStringLiteral("Vergleich mit %1").arg(QFileInfo(path).fileName()));
    m_pStatus->setToolTip(QStringLiteral("Verglichen wird mit %1").arg(path));
    m_pStatus->show();
    emit Changed();
}

QString CCompareCommand::ToolTipText(int64_t pos) {
    if (!m_comparison.IsActive() || pos < 0)
        return {};
    const std::optional<unsigned char> b = m_comparison.OtherByte(pos);
    // Any missing byte, whether past the compared file's end or from a failed read, gets this
    // text.
    if (!b)
        return QStringLiteral("Vergleichsdatei: hinter ihrem Ende");
    // The byte as two upper-case hex digits, such as "0A".
    return QStringLiteral("Vergleichsdatei: %1")
        .arg(QStringLiteral("%1").arg(*b, 2, 16, QLatin1Char('0')).toUpper());
}

bool CCompareCommand::eventFilter(QObject* watched, QEvent* event) {
    // Only the view's tooltip events are taken, and returning true keeps the view's own tooltip
    // handling out. An empty text hides any shown tooltip. Every other event goes on unchanged.
    if (watched == &m_view && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipText(m_view.FilePosAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, &m_view);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
