/*
 * Places the hex view and the overview strip side by side and keeps the strip in step with the
 * document: registered as a document view, the pane hands the file, page and marks to the strip in
 * Sync whenever an update arrives or the hex view paints. Whether the strip is shown is read from
 * and written to the profile.
 */
#include "overview/COverviewPane.h"

#include "app/ProfileKeys.h"
#include "doc/CPyxwellDoc.h"
#include "doc/Hints.h"
#include "platform/CProfileStore.h"
#include "view/CPyxwellView.h"

#include <QEvent>
#include <QHBoxLayout>

#include <string>

COverviewPane::COverviewPane(CPyxwellDoc& doc, CProfileStore& profile, CPyxwellView* view,
                             QWidget* parent)
    : QWidget(parent), m_doc(doc), m_profile(profile), m_pView(view),
      m_pStrip(new COverviewStrip(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pView, 1);
    layout->addWidget(m_pStrip);
    // The strip gets the marks and the address setting as callbacks, which read the document's and
    // the profile's values at the time they are called.
    m_pStrip->SetMarksSource([this]() -> const std::vector<int64_t>& { return m_doc.GetMarks(); });
    m_pStrip->SetHexPositions(
        [this] { return m_profile.GetInt(PROFILE_PARAM, PROFILE_ADR_HEX, 0) != 0; });
    m_pStrip->setVisible(m_profile.GetInt(PROFILE_WINDOW, PROFILE_UEBERSICHT, 1) != 0);
    // The view moves its page by itself too (the caret leaving it, the wheel, a new size): its
    // every paint is the moment to look whether the page moved.
    m_pView->installEventFilter(this);
    m_doc.AddView(this);
}

COverviewPane::~COverviewPane() {
    // Unregistered first, so the document sends no update to a pane that is being destroyed.
    m_doc.RemoveView(this);
    m_pView->removeEventFilter(this);
}

bool COverviewPane::IsStripShown() const {
    // isVisibleTo(this) gives the strip's own flag, which holds even while the pane itself is
    // hidden.
    return m_pStrip->isVisibleTo(this);
}

void COverviewPane::ToggleStrip() {
    const bool bShow = !IsStripShown();
    m_pStrip->setVisible(bShow);
    m_profile.WriteInt(PROFILE_WINDOW, PROFILE_UEBERSICHT, bShow ? 1 : 0);
}

void COverviewPane::SetGoToHandler(std::function<void(int64_t)> goTo) {
    m_pStrip->SetGoToHandler(std::move(goTo));
}

void COverviewPane::SetPageHandler(std::function<void(bool)> page) {
    m_pStrip->SetPageHandler(std::move(page));
}

void COverviewPane::SetHighlights(COverviewStrip::EHighlight kind,
                                  std::vector<SByteRange> ranges) {
    m_pStrip->SetHighlights(kind, std::move(ranges));
}

uint32_t COverviewPane::GetPageBytes() const {
    return m_pView->GetPageBytes();
}

void COverviewPane::OnInitialUpdate() {
    m_bNewFile = true;
    m_bMarksChanged = true;
    Sync();
}

// Mark hints only set a flag; the strip is told in Sync, after the file and the page.
void COverviewPane::OnUpdate(int hint, void*) {
    if (hint == HINT_MARKS_CHANGED || hint == HINT_TOGGLE_MARK)
        m_bMarksChanged = true;
    Sync();
}

bool COverviewPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pView && event->type() == QEvent::Paint)
        Sync();
    return QWidget::eventFilter(watched, event);
}

void COverviewPane::Sync() {
    const bool bOpen = m_doc.IsOpen();
    // A length the document found changed is a file to sample anew.
    if (m_bNewFile || bOpen != m_bFileShown || m_doc.m_nFileLength != m_nLength) {
        m_bNewFile = false;
        m_bFileShown = bOpen;
        m_nLength = m_doc.m_nFileLength;
        // Through the document's own descriptor: the file it holds, whatever its name leads to
        // now.
        m_pStrip->SetFile(bOpen ? m_doc.m_file.OpenName() : "", m_nLength);
    }
    m_pStrip->SetPage(m_doc.m_nPageStart, m_doc.m_nPageBytes);
    if (m_bMarksChanged) {
        m_bMarksChanged = false;
        m_pStrip->MarksChanged();
    }
}
