#pragma once

#include "search/CContentPass.h"
#include "search/CHitList.h"
#include "search/CPassRows.h"
#include "search/CSearchState.h"
#include "search/CSearchWalk.h"
#include "search/ContentPattern.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDlgSearchWnd;
class CFileError;
class CProfileStore;
class ISearchFrame;
class QTimer;
class QWidget;
struct SearchHit;

// The modeless dialog "Suchen": finds files by name patterns in directory trees, counts the
// occurrences of a text or byte sequence in each on worker threads (CContentPass), lists the hits
// and opens one in the viewer with its occurrences as marks.
//
// The object lives as long as the main window; its window comes and goes (Create, and the
// close box or Escape). The name patterns, the text and the case setting survive from one
// window to the next; the directories come from the profile every time.
class CDlgSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int SORT_COLUMNS = 9;

    CDlgSearch(ISearchFrame* pFrame, CProfileStore& profile, QWidget* pParent);
    ~CDlgSearch() override;
    CDlgSearch(const CDlgSearch&) = delete;
    CDlgSearch& operator=(const CDlgSearch&) = delete;

    // Creates and shows the window, or restores and raises it when it exists.
    void Create();
    [[nodiscard]] bool IsWindow() const { return m_pWnd != nullptr; }
    [[nodiscard]] CDlgSearchWnd* GetWindow() const { return m_pWnd; }
    // Whether the window exists and a search is under way: the main window must not close
    // then. Besides a content pass this covers the directory walk, which keeps the window
    // responsive and so could otherwise be closed under its feet.
    [[nodiscard]] bool IsBusy() const;
    [[nodiscard]] int GetState() const { return m_state.State(); }
    // Ends a content pass at once and waits for its workers; for the end of the program.
    void StopContentPass();

    // Where messages go; by default a message box with OK and the warning icon.
    using MessageFn = std::function<void(const QString& text)>;
    void SetMessageBox(MessageFn fn) { m_fnMessage = std::move(fn); }
    // The folder browser of "..."; by default QFileDialog::getExistingDirectory. Answers the
    // chosen folder or an empty text.
    using FolderFn =
        std::function<QString(QWidget* pParent, const QString& title, const QString& initial)>;
    void SetFolderBrowser(FolderFn fn) { m_fnBrowse = std::move(fn); }
    // The most occurrences that become marks when a hit opens (CMarkCollector::DefaultLimit).
    void SetMarkLimit(size_t nLimit) { m_nMarkLimit = nLimit; }
    // The content scan, CSuchen::ScanContent when not set. The content pass calls it on its
    // workers, the opening of a hit on the user-interface thread.
    using ScanFn = CContentPass::ScanFn;
    void SetContentScanner(ScanFn fn) { m_fnScan = std::move(fn); }
    // Workers of the content pass; CContentPass::DefaultWorkers() unless set.
    void SetPassWorkers(unsigned nWorkers) { m_nPassWorkers = nWorkers; }

    // m_content from the members and the hex fields; false when there is no content
    // criterion.
    bool BuildContentPattern();
    // Opens the row's file in the viewer with every occurrence as a mark.
    void OpenHit(int row);
    void FreeHits();
    void FinishSearch();
    void UpdateModeControls();

    // Control handlers.
    void OnSuchen();
    void OnAnzeigen();
    void OnVerzWaehlen();
    void OnAbbrechen();
    void OnCloseRequest();
    void OnColumnClick(int column);

    // Whether a content pass runs or stops, and whether the window stays open after it.
    CSearchState m_state;
    // Last sort direction of each column index, +1 or -1.
    std::array<signed char, SORT_COLUMNS> m_sortDir{};
    // The pattern of the last "Suchen"; its exactness is fixed then too, so that the counts
    // of the list and the marks of an opened hit always answer the same question.
    ContentPattern m_content;

    QString m_strDirs;
    QString m_strPatterns;
    QString m_strText;
    bool m_bSubdirs = false;
    bool m_bCaseSensitive = false;
    int m_nMode = -1;

private:
    void BuildWindow();
    void OnInitDialog();
    bool UpdateData(bool bSaveAndValidate);
    // WM_DESTROY: the directories go to the profile and the rows are freed; the window is
    // deleted when the event loop next runs, or at once when `bNow`.
    void DestroyWindow(bool bNow = false);
    void OnWindowGone(QObject* pWnd);
    // The walk runs on a thread of the core (CSearchWalk) while the window stays free; its rows
    // join the list on the window's timer, in the walk's order.
    void OnWalkTick();
    // Has OnWalkTick run soon on the window's thread; may be called from any thread.
    void PostWalkTick();
    void OnWalkEnded();
    // Ends a walk under way and waits for its thread.
    void StopWalk();
    // Shows the rows counted so far, and with `bRows` the rows themselves.
    void ShowWalkRows(bool bRows);
    // Sorts the shown rows by the column, in the direction SORT_ASCENDING or SORT_DESCENDING.
    void SortList(int column, int direction);
    void ShowMessage(const QString& text);
    [[nodiscard]] QString FileErrorText(const CFileError& error) const;

    // The pass starts with the walk, which hands it each new row, so that most files are
    // counted by the time the walk ends. The rows show the results from then on, on the
    // window's timer.
    void StartPass();
    void BeginShowingPass();
    void ApplyPassResults();
    // Has ApplyPassResults run soon on the window's thread; may be called from any thread.
    void PostApplyPassResults();
    void OnPassEnded();
    // Rows the pass did not reach (it was stopped) get the size and time the walk left to it;
    // those whose file is empty or gone leave the list.
    void StampUnscannedRows();

    ISearchFrame* m_pFrame;
    CProfileStore& m_profile;
    QWidget* m_pParent;
    CDlgSearchWnd* m_pWnd = nullptr;

    CHitList m_hits;
    MessageFn m_fnMessage;
    FolderFn m_fnBrowse;
    ScanFn m_fnScan;
    size_t m_nMarkLimit;

    // The walk.
    std::unique_ptr<CSearchWalk> m_walk;
    bool m_bWalking = false;
    bool m_bContentSearch = false;
    bool m_bCloseAfterWalk = false;
    bool m_bCounterDue = false;
    QElapsedTimer m_rowsClock;
    // The rows of one tick; kept for their room.
    std::vector<SearchHit> m_walkRows;

    // The content pass of the last search, and the rows its results go to.
    std::unique_ptr<CContentPass> m_pass;
    unsigned m_nPassWorkers;
    bool m_bPassActive = false;
    size_t m_nPassTotal = 0;
    CPassRows m_passRows;
    // The results of one tick; kept for their room.
    std::vector<CContentPass::Result> m_passResults;
    // File errors not yet shown: one message box at a time.
    std::deque<QString> m_passMessages;
    bool m_bInMessage = false;
    QTimer* m_pPassTimer;
    QTimer* m_pWalkTimer;
};
