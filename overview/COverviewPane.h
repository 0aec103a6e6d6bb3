#pragma once

#include "doc/IDocView.h"
#include "overview/COverviewStrip.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class CProfileStore;
class CPyxwellDoc;
class CPyxwellView;

// The main window's centre: the hex view with the overview strip at its right. It follows the
// document as a second view of it: the file, its page and its marks go to the strip. The strip
// is shown or hidden by "Übersicht", and the choice is kept in the profile.
class COverviewPane : public QWidget, public IDocView {
    Q_OBJECT
public:
    // Takes `view` in. Construct it after the view: views are told of a hint in the order they
    // came, and the marks the strip reads must be those after the view has toggled one.
    COverviewPane(CPyxwellDoc& doc, CProfileStore& profile, CPyxwellView* view,
                  QWidget* parent = nullptr);
    ~COverviewPane() override;
    COverviewPane(const COverviewPane&) = delete;
    COverviewPane& operator=(const COverviewPane&) = delete;

    [[nodiscard]] COverviewStrip* Strip() const { return m_pStrip; }
    [[nodiscard]] bool IsStripShown() const;
    // "Übersicht": shows or hides the strip and keeps the choice.
    void ToggleStrip();

    // Where a click on the strip goes, and its wheel's pages (true: the next one).
    void SetGoToHandler(std::function<void(int64_t)> goTo);
    void SetPageHandler(std::function<void(bool)> page);
    // Ranges to highlight on the strip, such as the selection or the differences of a compare.
    void SetHighlights(COverviewStrip::EHighlight kind, std::vector<SByteRange> ranges);

    // IDocView: the page size is the hex view's.
    [[nodiscard]] uint32_t GetPageBytes() const override;
    void OnInitialUpdate() override;
    void OnUpdate(int hint, void* pHint) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hands the document's file, page and marks to the strip where they changed.
    void Sync();

    CPyxwellDoc& m_doc;
    CProfileStore& m_profile;
    CPyxwellView* m_pView;
    COverviewStrip* m_pStrip;
    // What the strip was last given.
    bool m_bFileShown = false;
    int64_t m_nLength = 0;
    bool m_bNewFile = true;
    bool m_bMarksChanged = true;
};
