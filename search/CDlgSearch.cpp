/*
 * Drives the directory search window. OnSuchen starts a CSearchWalk that lists matching files on a
 * worker, and for a content search it first starts a CContentPass that the walk feeds as it goes.
 * Timers and queued calls bring the results to the GUI thread: OnWalkTick moves walked rows into
 * m_hits, and ApplyPassResults applies counts, stamps, removals and file errors through
 * m_passRows. m_bWalking covers the walk and m_state (CSearchState) the pass, and "Abbrechen" and
 * a close request act differently in each phase. StopContentPass ends the walk before the pass,
 * and both end before this object goes. Opening a hit scans that one file again on the GUI thread
 * to collect its marks.
 */
#include "search/CDlgSearch.h"

#include "app/AppTitle.h"
#include "app/ProfileKeys.h"
#include "platform/CFileError.h"
#include "platform/CProfileStore.h"
#include "search/CDlgSearchWnd.h"
#include "search/CEditHexSuch.h"
#include "search/CHitModel.h"
#include "doc/CMarkCollector.h"
#include "search/CNeuListCtrl.h"
#include "search/CompareHits.h"
#include "search/ExtractField.h"
#include "search/ISearchFrame.h"
#include "search/SearchPatternBytes.h"
#include "search/CSearchState.h"
#include "search/CSuchen.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// How often the window shows the rows of the walk, and the progress of a content pass.
constexpr int WALK_TICK_MS = 40;
// The least interval of the pass timer; RowsInterval raises it for long lists.
constexpr int PASS_TICK_MS = 50;
// Every change of the rows costs the list a pass over all of them, so a long list shows its
// changes less often: one more millisecond per thousand rows, up to half a second.
constexpr int ROWS_PER_MS = 1000;
constexpr int MAX_ROWS_INTERVAL_MS = 500;
// Caps the cause in FileErrorText, so a long system text cannot swell a message box.
constexpr int ERROR_TEXT_LIMIT = 1024;
// The directory field is split on it: "/a/;/b/" gives two directories to walk.
constexpr char FIELD_SEPARATOR = ';';

const char* const TEXT_BROWSE_TITLE = "Verzeichnis suchen";
const char* const TEXT_TOO_MANY_MARKS =
    "Die Datei enthält zu viele Fundstellen, um sie alle zu markieren: Sie passen nicht in den "
    "Arbeitsspeicher. Die Datei wird ohne Markierungen geöffnet.";
// Messages join the path and the cause with it; ShowMessage turns it into "\n" for its own box,
// while m_fnMessage gets the text unchanged.
const char* const TEXT_LINE_BREAK = "\r\n";

// Example: 25,000 rows give 25 ms, raised to a least value of 40; 200,000 rows give 200 ms;
// 2,000,000 rows give 2000 ms, cut to 500.
int RowsInterval(size_t rows, int least) {
    return std::clamp(static_cast<int>(rows / ROWS_PER_MS), least, MAX_ROWS_INTERVAL_MS);
}

// The first column holds the count of occurrences; OnSuchen drops it for a search by name alone.
QStringList FullColumns() {
    return {QStringLiteral("Vorkommen"), QStringLiteral("Dateiname"), QStringLiteral("Verzeichnis"),
            QStringLiteral("Änderungsdatum"), QStringLiteral("Dateigröße")};
}

// Paths and patterns go to the walk in the encoding that QFile uses for file names.
std::string Bytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

} // namespace

CDlgSearch::CDlgSearch(ISearchFrame* pFrame, CProfileStore& profile, QWidget* pParent)
    : m_pFrame(pFrame), m_profile(profile), m_pParent(pParent),
      m_nMarkLimit(CMarkCollector::DefaultLimit()), m_nPassWorkers(CContentPass::DefaultWorkers()),
      m_pPassTimer(new QTimer(this)), m_pWalkTimer(new QTimer(this)) {
    // Each click on a column negates its stored direction and sorts with the new one.
    m_sortDir.fill(SORT_ASCENDING);
    connect(m_pPassTimer, &QTimer::timeout, this, &CDlgSearch::ApplyPassResults);
    connect(m_pWalkTimer, &QTimer::timeout, this, &CDlgSearch::OnWalkTick);
    // Without an application object there is no quit signal; with one, a running walk and pass are
    // ended before the program quits.
    if (QCoreApplication::instance() != nullptr)
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &CDlgSearch::StopContentPass);
}

CDlgSearch::~CDlgSearch() {
    // Workers are joined first, so none touches m_hits or queues a call to this object; the window
    // is then deleted at once.
    StopContentPass();
    DestroyWindow(true);
}

bool CDlgSearch::IsBusy() const {
    // Without a window nothing counts as busy, even when a worker object still exists.
    return IsWindow() && (m_bWalking || !m_state.IsIdle());
}

void CDlgSearch::Create() {
    if (m_pWnd) {
        // An existing window is restored and raised, so a second one is never built.
        m_pWnd->setWindowState(m_pWnd->windowState() & ~Qt::WindowMinimized);
        m_pWnd->show();
        m_pWnd->raise();
        m_pWnd->activateWindow();
        return;
    }
    BuildWindow();
    OnInitDialog();
    m_pWnd->show();
    m_pWnd->activateWindow();
}

void CDlgSearch::BuildWindow() {
    auto* wnd = new CDlgSearchWnd(m_hits, m_pParent);
    m_pWnd = wnd;
    connect(wnd, &CDlgSearchWnd::closeRequested, this, &CDlgSearch::OnCloseRequest);
    connect(wnd->m_btnSuchen, &QPushButton::clicked, this, &CDlgSearch::OnSuchen);
    connect(wnd->m_btnAnzeigen, &QPushButton::clicked, this, &CDlgSearch::OnAnzeigen);
    connect(wnd->m_btnWaehlen, &QPushButton::clicked, this, &CDlgSearch::OnVerzWaehlen);
    connect(wnd->m_btnAbbrechen, &QPushButton::clicked, this, &CDlgSearch::OnAbbrechen);
    connect(wnd->m_pRadioAscii, &QRadioButton::clicked, this, &CDlgSearch::UpdateModeControls);
    connect(wnd->m_pRadioHex, &QRadioButton::clicked, this, &CDlgSearch::UpdateModeControls);
    connect(wnd->m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OpenHit(index.row());
    });
    connect(wnd->m_list->header(), &QHeaderView::sectionClicked, this, &CDlgSearch::OnColumnClick);
    // The window can also go with its parent.
    connect(wnd, &QObject::destroyed, this, &CDlgSearch::OnWindowGone);
}

void CDlgSearch::OnWindowGone(QObject* pWnd) {
    // DestroyWindow clears m_pWnd before the window goes, so its destroyed signal returns here
    // without saving the folders a second time.
    if (pWnd != m_pWnd)
        return;
    StopContentPass();
    // A window that went with its parent never passed through DestroyWindow, so the folders are
    // saved here.
    m_profile.WriteString(PROFILE_SUCHEN, PROFILE_VERZEICHNIS, m_strDirs.toStdString());
    m_pWnd = nullptr;
    // The list's model went with the window, so m_hits is cleared directly.
    m_hits.Clear();
}

void CDlgSearch::OnInitDialog() {
    m_pWnd->m_list->SetReportStyle();
    m_sortDir.fill(SORT_ASCENDING);
    m_pWnd->m_list->SetColumns(FullColumns());
    m_bSubdirs = true;
    m_pWnd->m_txtDateiname->clear();
    m_pWnd->m_txtFortschritt->clear();
    m_pWnd->m_btnAbbrechen->setEnabled(false);
    m_pWnd->m_btnAnzeigen->setEnabled(false);
    // Only the folders, the subfolder box and the mode are reset for a new window; the patterns,
    // the text and the case box keep their last values.
    m_strDirs =
        QString::fromStdString(m_profile.GetString(PROFILE_SUCHEN, PROFILE_VERZEICHNIS, ""));
    m_nMode = 0;
    UpdateData(false);
    UpdateModeControls();
    m_pWnd->m_pEditDirs->setFocus();
}

// With false it fills the controls from the members. With true it refuses, changing no member,
// when the text is too long in characters, cannot be converted by TextTo1252, or gives too many
// bytes.
bool CDlgSearch::UpdateData(bool bSaveAndValidate) {
    if (!m_pWnd)
        return false;
    if (!bSaveAndValidate) {
        m_pWnd->m_pEditDirs->setText(m_strDirs);
        m_pWnd->m_pEditPatterns->setText(m_strPatterns);
        m_pWnd->m_pEditText->setText(m_strText);
        m_pWnd->m_pCheckSubdirs->setChecked(m_bSubdirs);
        m_pWnd->m_pCheckCase->setChecked(m_bCaseSensitive);
        m_pWnd->SetMode(m_nMode);
        return true;
    }
    const QString text = m_pWnd->m_pEditText->text();
    std::string bytes;
    if (text.size() > CDlgSearchWnd::TEXT_LIMIT || !TextTo1252(text.toStdU32String(), bytes) ||
        bytes.size() > static_cast<size_t>(CDlgSearchWnd::TEXT_LIMIT))
        return false;
    m_strDirs = m_pWnd->m_pEditDirs->text();
    m_strPatterns = m_pWnd->m_pEditPatterns->text();
    m_strText = text;
    m_bSubdirs = m_pWnd->m_pCheckSubdirs->isChecked();
    m_bCaseSensitive = m_pWnd->m_pCheckCase->isChecked();
    // The mode is -1 when neither radio button is checked; the text field and the case box are
    // then disabled.
    m_nMode = m_pWnd->m_pRadioAscii->isChecked() ? 0 : (m_pWnd->m_pRadioHex->isChecked() ? 1 : -1);
    return true;
}

void CDlgSearch::UpdateModeControls() {
    if (!UpdateData(true))
        return;
    const bool ascii = m_nMode == 0;
    const bool hex = m_nMode == 1;
    m_pWnd->m_pEditText->setEnabled(ascii);
    m_pWnd->m_pCheckCase->setEnabled(ascii);
    for (CEditHexSuch* field : m_pWnd->m_hexFields)
        field->setEnabled(hex);
}

// Builds the pattern from the hex fields in hex mode, otherwise from the text converted by
// TextTo1252. Anything past CONTENT_PATTERN_MAX is cut off, and false, meaning an empty pattern,
// makes the search one by name alone.
bool CDlgSearch::BuildContentPattern() {
    std::vector<unsigned char> bytes;
    if (m_nMode == 1) {
        std::vector<std::u32string> fields;
        for (CEditHexSuch* field : m_pWnd->m_hexFields)
            fields.push_back(field != nullptr ? field->text().toStdU32String() : std::u32string());
        bytes = HexFieldBytes(fields);
    } else {
        std::string text;
        TextTo1252(m_strText.toStdU32String(), text);
        bytes.assign(text.begin(), text.end());
    }
    const size_t length = std::min(bytes.size(), static_cast<size_t>(CONTENT_PATTERN_MAX));
    // Zeroing first leaves no bytes of an earlier, longer pattern past the new length.
    m_content.bytes.fill(0);
    std::copy_n(bytes.begin(), length, m_content.bytes.begin());
    m_content.length = static_cast<int32_t>(length);
    // Hex bytes are always compared exactly, whatever the case box says.
    m_content.exact = m_bCaseSensitive || m_nMode == 1;
    return length > 0;
}

void CDlgSearch::OnSuchen() {
    // A second press while the walk or the pass runs, or with input that UpdateData refuses,
    // starts nothing.
    if (!m_pWnd || m_bWalking || !m_state.IsIdle() || !UpdateData(true))
        return;
    m_pWnd->m_btnAbbrechen->setEnabled(false);
    m_pWnd->m_btnSuchen->setEnabled(false);
    m_pWnd->m_btnAnzeigen->setEnabled(false);
    m_walk.reset();
    m_pass.reset();
    m_passResults.clear();
    // Rows are freed through the model while the window exists, so the list forgets them before
    // its columns are rebuilt.
    FreeHits();
    m_pWnd->m_list->DeleteAllColumnsAndItems();
    m_bContentSearch = BuildContentPattern();
    CSearchWalk::Options options;
    // The content pass opens every file anyway and learns its size and time then.
    options.bFileStamps = !m_bContentSearch;
    QStringList titles = FullColumns();
    if (!m_bContentSearch)
        titles.removeFirst();
    m_pWnd->m_list->SetColumns(titles);

    options.patterns = SplitNamePatterns(Bytes(m_strPatterns));
    const std::string dirs = Bytes(m_strDirs);
    std::string field;
    // Fields are numbered from 1; the loop stops at the first number for which ExtractField
    // answers false.
    for (int n = 1; ExtractField(dirs, n, FIELD_SEPARATOR, field); ++n)
        options.directories.push_back(field);
    options.bSubdirs = m_bSubdirs;

    m_bWalking = true;
    m_bCloseAfterWalk = false;
    m_bCounterDue = false;
    m_rowsClock.start();
    // The walk can be stopped too; the label names the files of this search only.
    m_pWnd->m_btnAbbrechen->setEnabled(true);
    m_pWnd->m_txtDateiname->clear();
    // The pass must exist before the walk starts, because the walk gets it in Start; for a search
    // by name it gets a null pass.
    if (m_bContentSearch)
        StartPass();
    m_walk = std::make_unique<CSearchWalk>();
    // The end shows at once, not at the timer's next look; the walk ends before this object.
    m_walk->SetFinishedFn([this] { PostWalkTick(); });
    m_walk->Start(std::move(options), m_pass.get());
    m_pWalkTimer->start(WALK_TICK_MS);
}

void CDlgSearch::PostWalkTick() {
    // Called from the walk's thread; the queued call runs OnWalkTick on this object's thread.
    QMetaObject::invokeMethod(
        this, [this] { OnWalkTick(); }, Qt::QueuedConnection);
}

void CDlgSearch::OnWalkTick() {
    // The timer and the queued end can both arrive, so a tick after the walk has ended returns
    // here.
    if (!m_walk || !m_bWalking)
        return;
    // Finished is read before the rows are taken, so every row produced before the end is taken in
    // this tick and none stays behind.
    const bool finished = m_walk->Finished();
    m_walkRows.clear();
    m_walk->TakeRows(m_walkRows);
    // Each file once: the walk has made sure of that.
    for (SearchHit& hit : m_walkRows)
        m_hits.Add(std::move(hit));
    if (!m_walkRows.empty())
        m_bCounterDue = true;
    if (finished) {
        OnWalkEnded();
        return;
    }
    // The counter is updated on every tick, but rows are shown only once RowsInterval has passed
    // since the last showing.
    ShowWalkRows(m_rowsClock.elapsed() >= RowsInterval(m_hits.Size(), WALK_TICK_MS));
}

void CDlgSearch::OnWalkEnded() {
    m_pWalkTimer->stop();
    m_walk->Wait();
    m_bWalking = false;
    // A close during the walk or a vanished window ends the pass too; DestroyWindow returns at
    // once when there is no window.
    if (m_bCloseAfterWalk || !m_pWnd) {
        StopContentPass();
        DestroyWindow();
        return;
    }
    ShowWalkRows(true);
    if (m_bContentSearch) {
        // The pass phase begins even after a cancel, so its results are still applied and the rows
        // finished through ApplyPassResults.
        m_state.BeginPass();
        // Stopped by "Abbrechen": a close during the walk has left above.
        if (m_walk->Cancelled())
            m_state.Abbrechen();
        BeginShowingPass();
    } else {
        SortList(0, SORT_ASCENDING);
        FinishSearch();
    }
}

void CDlgSearch::StopWalk() {
    if (!m_walk)
        return;
    m_walk->Cancel();
    m_walk->Wait();
    m_pWalkTimer->stop();
    m_bWalking = false;
}

void CDlgSearch::ShowWalkRows(bool bRows) {
    if (!m_pWnd)
        return;
    if (bRows) {
        m_pWnd->m_list->ShowAppendedRows();
        m_rowsClock.restart();
    }
    if (m_bCounterDue) {
        m_pWnd->m_txtFortschritt->setText(QString::number(m_hits.Size()));
        m_bCounterDue = false;
    }
}

void CDlgSearch::SortList(int column, int direction) {
    if (!m_pWnd)
        return;
    // Rows not yet shown join the model first, so the sort covers all of them.
    m_pWnd->m_list->ShowAppendedRows();
    m_pWnd->m_list->HitModel()->Sort(column, direction);
}

void CDlgSearch::FinishSearch() {
    m_pWnd->m_btnAbbrechen->setEnabled(false);
    m_pWnd->m_btnSuchen->setEnabled(true);
    // With no hits, "Anzeigen" stays disabled and nothing is selected.
    if (m_hits.Empty())
        return;
    const QModelIndex first = m_pWnd->m_list->model()->index(0, 0);
    m_pWnd->m_list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
    m_pWnd->m_btnAnzeigen->setEnabled(true);
}

void CDlgSearch::FreeHits() {
    if (m_pWnd)
        m_pWnd->m_list->HitModel()->FreeRows();
    else
        m_hits.Clear();
}

void CDlgSearch::OnColumnClick(int column) {
    // A re-sort would move rows under the walk and the content pass.
    if (m_bWalking || !m_state.IsIdle() || column < 0 || column >= SORT_COLUMNS)
        return;
    const int direction = -m_sortDir[static_cast<size_t>(column)];
    m_sortDir[static_cast<size_t>(column)] = static_cast<signed char>(direction);
    SortList(column, direction);
}

void CDlgSearch::OnAnzeigen() {
    if (!m_pWnd)
        return;
    // Selection ranges come in no set order, so the lowest top row among them is opened.
    int first = -1;
    for (const QItemSelectionRange& range : m_pWnd->m_list->selectionModel()->selection())
        if (first < 0 || range.top() < first)
            first = range.top();
    if (first >= 0)
        OpenHit(first);
}

void CDlgSearch::OpenHit(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_hits.Size())
        return;
    const SearchHit& hit = m_hits.At(static_cast<size_t>(row));
    // The path is the plain joining of directory and name.
    const std::string path = hit.directory + hit.name;
    // The scan of one hit has its own stop word: a content pass being stopped must not cut
    // it short.
    const std::atomic<int> state{SEARCH_RUNNING};
    CMarkCollector marks(m_nMarkLimit);
    const std::optional<CFileError> error =
        marks.Collect(path, [&](std::optional<CFileError>& scanError) {
            return m_fnScan ? m_fnScan(path, m_content, state, marks, scanError)
                            : CSuchen::ScanContent(path, m_content, state, marks, scanError);
        });
    if (error) {
        ShowMessage(FileErrorText(*error));
        return;
    }
    std::vector<int64_t> found = marks.TakePositions();
    // On overflow the file is still opened, with the positions that were kept, after the note.
    if (marks.Overflowed())
        ShowMessage(QFile::decodeName(path.c_str()) + QLatin1String(TEXT_LINE_BREAK) +
                    QString::fromUtf8(TEXT_TOO_MANY_MARKS));
    if (m_pFrame != nullptr)
        m_pFrame->OpenDocumentFile(path, {{}, std::move(found)});
}

void CDlgSearch::OnVerzWaehlen() {
    if (!UpdateData(true))
        return;
    QString initial = m_strDirs;
    // A trailing "/" is removed, except from the root "/" alone.
    if (initial.size() > 1 && initial.endsWith(QLatin1Char('/')))
        initial.chop(1);
    const QString title = QString::fromUtf8(TEXT_BROWSE_TITLE);
    const QString chosen =
        m_fnBrowse
            ? m_fnBrowse(m_pWnd, title, initial)
            : QFileDialog::getExistingDirectory(m_pWnd, title, initial, QFileDialog::ShowDirsOnly);
    // A cancelled dialog gives an empty text, so the folders stay unchanged; they are still
    // written back to the field.
    if (!chosen.isEmpty())
        m_strDirs = chosen;
    UpdateData(false);
}

void CDlgSearch::OnAbbrechen() {
    if (m_bWalking) {
        // The rows found so far stay; a pass fed by the walk ends as if stopped at once.
        m_walk->Cancel();
        if (m_pass)
            m_pass->Stop();
        return;
    }
    // Outside the walk, CSearchState decides, and the pass is told to stop only when the state has
    // become SEARCH_STOPPING.
    m_state.Abbrechen();
    if (m_pass && m_state.State() == SEARCH_STOPPING)
        m_pass->Stop();
}

void CDlgSearch::OnCloseRequest() {
    if (!m_pWnd)
        return;
    if (m_bWalking) {
        // The close is carried out by OnWalkEnded once the walk has been joined.
        m_bCloseAfterWalk = true;
        m_walk->Cancel();
        return;
    }
    // When CloseRequest refuses, the pass is told to stop; OnPassEnded then gets true from EndPass
    // and repeats the close request.
    if (m_state.CloseRequest())
        DestroyWindow();
    else if (m_pass)
        m_pass->Stop();
}

void CDlgSearch::DestroyWindow(bool bNow) {
    CDlgSearchWnd* wnd = m_pWnd;
    if (wnd == nullptr)
        return;
    // The folders are saved while the window still exists; the result decides whether the user is
    // told of a failure.
    const bool bSaved =
        m_profile.WriteString(PROFILE_SUCHEN, PROFILE_VERZEICHNIS, m_strDirs.toStdString());
    FreeHits();
    // Cleared before the delete, so OnWindowGone ignores the destroyed signal.
    m_pWnd = nullptr;
    wnd->hide();
    // From the destructor the window is deleted at once; otherwise deleteLater, since this can run
    // inside one of the window's own signals.
    if (bNow)
        delete wnd;
    else
        wnd->deleteLater();
    // Closed by the user, who must learn that the folders will not be there next time. When
    // the window goes with the program, the main window reports the same profile.
    if (!bSaved && !bNow)
        ShowMessage(QString::fromUtf8(TEXT_PROFILE_NOT_SAVED)
                        .arg(QFile::decodeName(m_profile.Path().c_str())));
}

void CDlgSearch::ShowMessage(const QString& text) {
    if (m_fnMessage) {
        m_fnMessage(text);
        return;
    }
    QString shown = text;
    shown.replace(QLatin1String(TEXT_LINE_BREAK), QLatin1String("\n"));
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(APP_TITLE), shown, QMessageBox::Ok,
                    m_pWnd != nullptr ? static_cast<QWidget*>(m_pWnd) : m_pParent);
    box.exec();
}

QString CDlgSearch::FileErrorText(const CFileError& error) const {
    QString cause = QString::fromStdString(error.Text());
    if (cause.size() > ERROR_TEXT_LIMIT)
        cause.truncate(ERROR_TEXT_LIMIT);
    return QFile::decodeName(error.Path().c_str()) + QLatin1String(TEXT_LINE_BREAK) + cause;
}

void CDlgSearch::StartPass() {
    // The pass gets the same scan function as OpenHit, so a hit opens with the counts the list
    // showed.
    m_pass = std::make_unique<CContentPass>(m_fnScan);
    m_pass->SetWorkers(m_nPassWorkers);
    // The end shows at once, not at the timer's next look; the pass ends before this object.
    m_pass->SetFinishedFn([this] { PostApplyPassResults(); });
    m_pass->Start(m_content);
}

void CDlgSearch::BeginShowingPass() {
    m_pWnd->m_btnAbbrechen->setEnabled(true);
    // The total is fixed when the walk ends, and the walk has ended before this is called.
    m_nPassTotal = m_hits.Size();
    m_passRows.Begin(m_nPassTotal);
    m_passMessages.clear();
    m_bPassActive = true;
    // A range of 0 to 0 would show the bar as busy for ever.
    m_pWnd->m_progress->setRange(0, static_cast<int>(std::max<size_t>(m_nPassTotal, 1)));
    m_pWnd->m_progress->setValue(0);
    // Example: 120,000 files make the timer fire every 120 ms.
    m_pPassTimer->start(RowsInterval(m_nPassTotal, PASS_TICK_MS));
    // Many files are counted by the end of the walk, and a stopped or short pass may have
    // ended already: the first tick comes at once. The end of the pass brings one too.
    PostApplyPassResults();
}

void CDlgSearch::PostApplyPassResults() {
    QMetaObject::invokeMethod(
        this, [this] { ApplyPassResults(); }, Qt::QueuedConnection);
}

void CDlgSearch::ApplyPassResults() {
    // A message box runs the event loop, and with it this timer, until it is answered.
    if (!m_pWnd || !m_bPassActive || m_bInMessage)
        return;
    // As in OnWalkTick, Finished is read first, so results taken now hold everything from before
    // the end.
    const bool finished = m_pass->Finished();
    m_pass->TakeResults(m_passResults);
    CPassRows::SChange change = m_passRows.Apply(m_passResults, m_hits);
    for (const CFileError& error : change.arErrors)
        m_passMessages.push_back(FileErrorText(error));
    // nLow greater than nHigh means no row changed; the same holds for the stamped range.
    if (change.nLow <= change.nHigh)
        m_pWnd->m_list->HitModel()->CountsChanged(static_cast<int>(change.nLow),
                                                  static_cast<int>(change.nHigh));
    if (change.nStampedLow <= change.nStampedHigh)
        m_pWnd->m_list->WidenColumns(static_cast<int>(change.nStampedLow),
                                     static_cast<int>(change.nStampedHigh),
                                     CNeuListCtrl::NUMBER_FIELDS);
    m_pWnd->m_list->HitModel()->RemoveRows(change.arGone);

    const auto done = static_cast<int>(m_pass->Done());
    m_pWnd->m_progress->setValue(done);
    m_pWnd->m_txtFortschritt->setText(QStringLiteral("%1 / %2").arg(done).arg(m_nPassTotal));
    const QString name = QFile::decodeName(m_pass->CurrentName().c_str());
    // Set only on a change, so a label that stays the same causes no relayout.
    if (m_pWnd->m_txtDateiname->text() != name)
        m_pWnd->m_txtDateiname->setText(name);

    // Each box runs the event loop; m_bInMessage keeps this method from running again meanwhile,
    // and a close during a box can end the pass or the window, which ends the loop.
    while (!m_passMessages.empty()) {
        const QString text = m_passMessages.front();
        m_passMessages.pop_front();
        m_bInMessage = true;
        ShowMessage(text);
        m_bInMessage = false;
        if (!m_pWnd || !m_bPassActive)
            return;
    }
    if (finished)
        OnPassEnded();
}

void CDlgSearch::OnPassEnded() {
    m_pass->Wait();
    m_pPassTimer->stop();
    m_bPassActive = false;
    m_passRows.End();
    // Rows the pass never scanned get their stamps here; rows that StampUnscanned reports as gone
    // are removed from the list.
    StampUnscannedRows();
    m_pWnd->m_txtFortschritt->setText(QString::number(m_hits.Size()));
    // Flips the stored direction of the first column as a click would, before the list is sorted
    // descending by it.
    m_sortDir[0] = static_cast<signed char>(-m_sortDir[0]);
    SortList(0, SORT_DESCENDING);
    // EndPass answers whether a close waited for the pass; the close runs queued, after this call
    // has returned.
    const bool close = m_state.EndPass();
    FinishSearch();
    if (close)
        QMetaObject::invokeMethod(
            this, [this] { OnCloseRequest(); }, Qt::QueuedConnection);
}

void CDlgSearch::StampUnscannedRows() {
    size_t first = 0;
    const std::vector<size_t> gone = m_hits.StampUnscanned(first);
    // Only rows from first to the end received stamps, so only they are measured when the columns
    // are widened.
    if (first < m_hits.Size())
        m_pWnd->m_list->WidenColumns(static_cast<int>(first), static_cast<int>(m_hits.Size()) - 1,
                                     CNeuListCtrl::NUMBER_FIELDS);
    m_pWnd->m_list->HitModel()->RemoveRows(gone);
}

void CDlgSearch::StopContentPass() {
    // The walk feeds the pass: it ends first.
    StopWalk();
    if (!m_pass)
        return;
    // Stop then Wait joins the worker; its timer, pending messages and row state are dropped, and
    // the state goes back to idle through EndPass.
    m_pass->Stop();
    m_pass->Wait();
    m_pass.reset();
    m_pPassTimer->stop();
    m_bPassActive = false;
    m_passRows.End();
    m_passMessages.clear();
    m_state.EndPass();
}
