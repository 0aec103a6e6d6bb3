#include "doc/CPyxwellDoc.h"

#include "app/CUtil.h"
#include "doc/CCopyProgress.h"
#include "doc/CRangeCopy.h"
#include "doc/Hints.h"
#include "doc/IDocFrame.h"
#include "doc/IDocUi.h"
#include "doc/IDocView.h"
#include "doc/IPageCompare.h"
#include "doc/MarkSearch.h"
#include "platform/CAtomicFile.h"
#include "platform/CFileError.h"
#include "text/GroupedNumber.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <unistd.h>

namespace {

const char* const TEXT_OPEN_ERROR = "Open-Fehler";
const char* const TEXT_SAVE_MODIFIED =
    "Die Daten wurden geändert.\nSollen die geänderten Daten in eine neue Datei abgespeichert "
    "werden?\n";
const char* const TEXT_FILE_REPLACED =
    "Die Datei %1 wurde umbenannt, ersetzt oder gelöscht.\nAngezeigt und gespeichert wird "
    "weiter die geöffnete Datei.";
const char* const TEXT_LENGTH_CHANGED =
    "Die Datei %1 wurde verändert.\nIhre Länge ist jetzt %2 Byte (zuvor %3 Byte).";
const char* const TEXT_CHANGES_BEYOND_END =
    "Änderungen hinter dem neuen Dateiende können nicht gespeichert werden.";
const char* const TEXT_COPY_REFUSED =
    "Die Kopie wurde nicht geschrieben, denn die Änderungen hinter dem Dateiende gingen dabei "
    "verloren.\nDie Änderungen bleiben erhalten.";
const char* const TEXT_SAVING = "Die Kopie wird nach %1 geschrieben ...";
const char* const TEXT_SAVING_RANGE = "Der Bereich wird nach %1 geschrieben ...";
const char* const TEXT_RANGE_OUTSIDE =
    "Der Bereich liegt nicht mehr ganz in der Datei; er wurde nicht gespeichert.";
const char* const TEXT_CHANGED_DURING_COPY =
    "Die Datei %1 wurde während des Speicherns verändert.\nDie Kopie wurde nicht geschrieben; "
    "die Änderungen bleiben erhalten.";

// The text with %1, %2, … replaced by the arguments in order.
std::string Format(std::string text, std::initializer_list<std::string> args) {
    int n = 1;
    for (const std::string& arg : args) {
        // At most nine arguments: %1 to %9.
        const std::string mark{'%', static_cast<char>('0' + n++)};
        const auto at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, mark.size(), arg);
    }
    return text;
}

// Two texts of a message box as one, a line apart; an empty one is left out.
std::string Lines(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty())
        return first + second;
    return first + "\n" + second;
}

// The path as a full path, so that the title, the recent-file list and the name proposed for
// a copy do not depend on the working directory.
std::string FullPath(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}

} // namespace

CPyxwellDoc::CPyxwellDoc() = default;

CPyxwellDoc::~CPyxwellDoc() = default;

void CPyxwellDoc::SetFrame(IDocFrame* pFrame) {
    m_pFrame = pFrame;
    if (m_pFrame == nullptr || !IsOpen())
        return;
    m_pFrame->SetRange(0, m_nFileLength);
    m_pFrame->SetPosition(m_nPageStart);
    m_pFrame->ShowLength(m_nFileLength);
    ShowMarkCount();
}

void CPyxwellDoc::AddView(IDocView* pView) {
    m_views.push_back(pView);
}

void CPyxwellDoc::RemoveView(IDocView* pView) {
    std::erase(m_views, pView);
}

void CPyxwellDoc::UpdateAllViews(int hint, void* pHint) {
    for (IDocView* view : m_views)
        view->OnUpdate(hint, pHint);
}

void CPyxwellDoc::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(false);
    m_strPathName.clear();
    for (IDocView* view : m_views)
        view->OnInitialUpdate();
}

CPyxwellDoc::OpenResult CPyxwellDoc::OpenDocumentFile(const std::string& path, OpenMarks marks) {
    // The copy or another task still reads the open file.
    if (m_bTaskRunning)
        return OpenResult::Cancelled;
    // Only a file that is really open counts: after "Open-Fehler" the same name must open
    // again once the cause is gone, instead of being taken as already shown.
    if (IsOpen() && m_file.IsSameFile(path)) {
        // Found positions become its marks, as they would if it opened now.
        if (!marks.arPositions.empty()) {
            std::sort(marks.arPositions.begin(), marks.arPositions.end());
            SetFoundMarks(std::move(marks.arPositions), true);
        }
        return OpenResult::AlreadyOpen;
    }
    if (!SaveModified())
        return OpenResult::Cancelled;
    OnOpenDocument(path, std::move(marks));
    SetPathName(FullPath(path));
    for (IDocView* view : m_views)
        view->OnInitialUpdate();
    return OpenResult::Opened;
}

std::string CPyxwellDoc::GetTitle() const {
    const auto slash = m_strPathName.rfind('/');
    return slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

uint32_t CPyxwellDoc::ViewPageBytes() const {
    if (m_views.empty())
        return 0;
    // A larger page would not leave room for the look-ahead; the step and the end-of-file
    // test use the same cut so that paging never skips bytes that were not shown.
    return std::min(m_views.front()->GetPageBytes(), MAX_PAGE_BYTES);
}

uint32_t CPyxwellDoc::GetStep() const {
    const uint32_t typed = m_pFrame != nullptr ? m_pFrame->GetPageSize() : NO_PAGE_SIZE;
    if (typed == NO_PAGE_SIZE)
        return ViewPageBytes();
    if (static_cast<int64_t>(typed) >= m_nFileLength)
        return static_cast<uint32_t>(m_nFileLength - 1);
    return typed;
}

int64_t CPyxwellDoc::ResolvePosition(int64_t request) const {
    const auto step = static_cast<int64_t>(GetStep());
    switch (request) {
    case POS_FIRST:
        return 0;
    case POS_LAST:
        return m_nFileLength > step ? m_nFileLength - step : 0;
    case POS_NEXT:
        // Not clamped to the file, but kept from running past the largest position.
        return m_nPageStart > INT64_MAX - step ? INT64_MAX : m_nPageStart + step;
    case POS_PREV:
        return m_nPageStart > step ? m_nPageStart - step : 0;
    case POS_CURRENT:
        return m_nPageStart;
    default:
        return request;
    }
}

bool CPyxwellDoc::CanMove(int64_t request) const {
    if (!IsOpen())
        return false;
    switch (request) {
    case POS_FIRST:
    case POS_PREV:
        return m_nPageStart != 0;
    case POS_NEXT:
        return m_nPageStart + static_cast<int64_t>(m_nPageBytes) != m_nFileLength;
    case POS_LAST:
        return m_nPageStart != m_nFileLength - static_cast<int64_t>(ViewPageBytes());
    default:
        return false;
    }
}

bool CPyxwellDoc::MoveTo(int64_t request, bool bUpdateBar) {
    return LoadPage(request, true, bUpdateBar);
}

bool CPyxwellDoc::MoveToPosition(int64_t pos, bool bUpdateBar) {
    return LoadPage(pos, false, bUpdateBar);
}

bool CPyxwellDoc::LoadPage(int64_t where, bool bRequest, bool bUpdateBar) {
    if (!IsOpen()) {
        if (bUpdateBar && m_pFrame != nullptr)
            m_pFrame->EnableSlider(false);
        return false;
    }
    int64_t pos = bRequest ? ResolvePosition(where) : where;
    if (ViewPageBytes() == m_nPageBytes && pos == m_nPageStart)
        return true;
    const std::string notice = NoticeFileChange();
    if (!notice.empty()) {
        if (m_pUi != nullptr)
            m_pUi->ShowMessageLater(notice);
        // "Dateiende" and the steps go by the new length and the view's new page.
        if (bRequest)
            pos = ResolvePosition(where);
    }
    const uint32_t n = ViewPageBytes();
    int64_t target = pos;
    if (m_nFileLength != 0 && target == m_nFileLength)
        --target;
    m_nPageStart = m_file.Seek(target);
    try {
        // Read at the page start, not at the descriptor's offset: a copy running beside may
        // move that.
        m_nPageBytes = static_cast<uint32_t>(m_file.ReadAt(m_abPage.data(), n, m_nPageStart));
        m_nExtraBytes =
            m_nPageBytes < n
                ? 0
                : static_cast<uint32_t>(m_file.ReadAt(m_abPage.data() + m_nPageBytes,
                                                      LOOKAHEAD_BYTES, m_nPageStart + n));
    } catch (const CFileError&) {
        // A device error: show an empty page at the new start rather than a half-read one.
        m_nPageBytes = 0;
        m_nExtraBytes = 0;
        m_abFlags.fill(0);
        throw;
    }
    PreparePage();
    if (bUpdateBar && m_pFrame != nullptr) {
        m_pFrame->SetPosition(m_nPageStart);
        m_pFrame->EnableSlider(true);
    }
    return true;
}

void CPyxwellDoc::PreparePage() {
    m_abFlags.fill(0);
    const int64_t end = m_nPageStart + m_nPageBytes + m_nExtraBytes;
    for (auto it = m_arChanges.lower_bound(m_nPageStart);
         it != m_arChanges.end() && it->first < end; ++it) {
        const auto i = static_cast<size_t>(it->first - m_nPageStart);
        m_abPage[i] = static_cast<unsigned char>(it->second & 0xFF);
        m_abFlags[i] |= FLAG_CHANGED;
    }
    for (auto it = MarksLowerBound(m_arMarks, m_nPageStart); it != m_arMarks.end() && *it < end;
         ++it)
        m_abFlags[static_cast<size_t>(*it - m_nPageStart)] |= FLAG_MARKED;
    if (m_pCompare != nullptr)
        m_pCompare->FlagPage(*this);
}

std::string CPyxwellDoc::NoticeFileChange() {
    if (!IsOpen())
        return {};
    std::string notice;
    if (!m_bReplacedNoticed && !m_file.IsSameFile(m_file.Path())) {
        m_bReplacedNoticed = true;
        notice = Format(TEXT_FILE_REPLACED, {m_file.Path()});
    }
    const int64_t length = m_file.CurrentLength();
    if (length == m_nFileLength)
        return notice;
    notice = Lines(notice, Format(TEXT_LENGTH_CHANGED, {m_file.Path(), GroupedNumber(length),
                                                        GroupedNumber(m_nFileLength)}));
    m_nFileLength = length;
    if (HasChangesFrom(length))
        notice = Lines(notice, TEXT_CHANGES_BEYOND_END);
    if (m_pFrame != nullptr) {
        m_pFrame->SetRange(0, m_nFileLength);
        m_pFrame->SetPosition(m_nPageStart);
        m_pFrame->ShowLength(m_nFileLength);
    }
    // The address column is as wide as the length needs.
    UpdateAllViews(HINT_OPTIONS_CHANGED);
    return notice;
}

bool CPyxwellDoc::HasChangesFrom(int64_t pos) const {
    return m_arChanges.lower_bound(pos) != m_arChanges.end();
}

void CPyxwellDoc::Tell(const std::string& text) {
    if (m_pUi != nullptr && !text.empty())
        m_pUi->ShowMessage(text);
}

bool CPyxwellDoc::CheckBeforeCopy() {
    const std::string notice = NoticeFileChange();
    if (HasChangesFrom(m_nFileLength)) {
        Tell(Lines(notice, TEXT_COPY_REFUSED));
        return false;
    }
    Tell(notice);
    return true;
}

bool CPyxwellDoc::OpenFile(const std::string& path, OpenMarks marks) {
    m_file.Close();
    m_bReplacedNoticed = false;
    m_nPageBytes = 0;
    m_nExtraBytes = 0;
    m_nFileLength = 0;
    try {
        m_file.OpenData(path);
    } catch (const CFileError&) {
        if (m_pUi != nullptr)
            m_pUi->ShowMessage(TEXT_OPEN_ERROR);
        return false;
    }
    m_nFileLength = m_file.Length();
    m_nPageStart = 0;
    if (m_pFrame != nullptr) {
        m_pFrame->SetRange(0, m_nFileLength);
        m_pFrame->SetPosition(0);
        m_pFrame->ShowLength(m_nFileLength);
    }
    if (!marks.strMarksFile.empty())
        ReadMarks(marks.strMarksFile);
    if (!marks.arPositions.empty()) {
        ClearMarks();
        m_arMarks = std::move(marks.arPositions);
        ShowMarkCount();
        SortMarks();
    }
    return true;
}

bool CPyxwellDoc::OnOpenDocument(const std::string& path, OpenMarks marks) {
    DeleteContents();
    SetModifiedFlag(false);
    OpenFile(path, std::move(marks));
    return true;
}

void CPyxwellDoc::DeleteContents() {
    if (m_pCompare != nullptr)
        m_pCompare->DocumentClosed();
    m_arChanges.clear();
    m_history.Clear();
    ClearMarks();
    m_file.Close();
    m_nFileLength = 0;
    m_nPageStart = 0;
    m_nPageBytes = 0;
    m_nExtraBytes = 0;
    m_abFlags.fill(0);
    if (m_pFrame != nullptr) {
        m_pFrame->SetRange(0, 0);
        m_pFrame->SetPosition(0);
        m_pFrame->ShowLength(0);
        m_pFrame->EnableSlider(IsOpen());
    }
}

CPyxwellDoc::CopyResult CPyxwellDoc::WriteCopy(const std::string& path, int64_t start,
                                               int64_t length, const CPosixFile::SStatus& before,
                                               const std::vector<SByteChange>& changes,
                                               CCopyProgress& progress) const {
    CAtomicFile out(path, &m_file);
    // The data stretches of the file are copied in large steps, holes left as holes, then the
    // changed bytes are written over their places in the copy, adjacent ones at once. The
    // shown page and the document are not touched, so the window may move the page meanwhile.
    const int64_t copied = CRangeCopy(m_file, out).Copy(start, length, progress);
    if (progress.IsCancelled())
        return CopyResult::Cancelled;
    // A file that was written while it was copied gives no copy that is sure to hold what
    // the user saw: at another length, or at the same one with old and new bytes mixed. The
    // temporary file is dropped with `out`.
    if (copied != length || !(m_file.CurrentStatus() == before))
        return CopyResult::FileChanged;
    std::vector<unsigned char> run;
    for (auto it = changes.begin(); it != changes.end();) {
        const int64_t first = it->pos;
        run.clear();
        for (int64_t pos = first; it != changes.end() && it->pos == pos; ++it, ++pos)
            run.push_back(it->value);
        out.WriteAt(run.data(), run.size(), first - start);
    }
    if (progress.IsCancelled())
        return CopyResult::Cancelled;
    out.Commit();
    return CopyResult::Done;
}

bool CPyxwellDoc::RunCopy(const std::string& path, int64_t start, int64_t length,
                          const char* text) {
    const std::vector<SByteChange> changes = ChangesIn(start, length);
    const CPosixFile::SStatus before = m_file.CurrentStatus();
    CCopyProgress progress;
    CopyResult result = CopyResult::Cancelled;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            result = WriteCopy(path, start, length, before, changes, progress);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    m_bTaskRunning = true;
    if (m_pUi != nullptr)
        m_pUi->RunWithProgress(Format(text, {path}), progress, work);
    else
        work();
    m_bTaskRunning = false;
    if (failure)
        std::rethrow_exception(failure);
    switch (result) {
    case CopyResult::Cancelled:
        return false;
    case CopyResult::FileChanged:
        Tell(Lines(NoticeFileChange(), Format(TEXT_CHANGED_DURING_COPY, {m_file.Path()})));
        return false;
    case CopyResult::Done:
        break;
    }
    return true;
}

bool CPyxwellDoc::OnSaveDocument(const std::string& path) {
    if (!CheckBeforeCopy())
        return false;
    const uint64_t serial = m_nChangeSerial;
    if (!RunCopy(path, 0, m_nFileLength, TEXT_SAVING))
        return false;
    // A change made while the copy ran is not in it.
    if (m_nChangeSerial == serial) {
        SetModifiedFlag(false);
        m_history.MarkSaved();
    }
    return true;
}

bool CPyxwellDoc::SaveRange(const std::string& path, int64_t start, int64_t length) {
    const std::string notice = NoticeFileChange();
    if (start < 0 || length < 0 || start > m_nFileLength - length) {
        Tell(Lines(notice, TEXT_RANGE_OUTSIDE));
        return false;
    }
    Tell(notice);
    return RunCopy(path, start, length, TEXT_SAVING_RANGE);
}

bool CPyxwellDoc::OnFileSaveAs() {
    if (m_pUi == nullptr)
        return false;
    // Told before the dialog, so that the user does not choose a file for a copy that cannot
    // be written.
    if (!CheckBeforeCopy())
        return false;
    std::string chosen;
    if (!m_pUi->AskSaveAsPath(m_strPathName, chosen))
        return false;
    try {
        return OnSaveDocument(chosen);
    } catch (const CFileError& error) {
        m_pUi->ReportFileError(error);
        return false;
    }
}

bool CPyxwellDoc::OnSaveRangeAs(int64_t start, int64_t length) {
    if (m_pUi == nullptr)
        return false;
    std::string chosen;
    if (!m_pUi->AskSaveAsPath(DefaultRangeFileName(start, length), chosen))
        return false;
    try {
        return SaveRange(chosen, start, length);
    } catch (const CFileError& error) {
        m_pUi->ReportFileError(error);
        return false;
    }
}

std::string CPyxwellDoc::DefaultRangeFileName(int64_t start, int64_t length) const {
    CUtil parts;
    parts.SplitPath(m_strPathName);
    return parts.m_strDrive + parts.m_strDir + parts.m_strFName + "_" + std::to_string(start) +
           "-" + std::to_string(start + length - 1) + parts.m_strExt;
}

bool CPyxwellDoc::SaveModified() {
    if (!IsModified())
        return true;
    if (m_pUi == nullptr)
        return true;
    switch (m_pUi->AskYesNoCancel(TEXT_SAVE_MODIFIED)) {
    case IDocUi::Answer::Cancel:
        return false;
    case IDocUi::Answer::Yes:
        return OnFileSaveAs();
    case IDocUi::Answer::No:
        break;
    }
    return true;
}

bool CPyxwellDoc::CanCloseFrame() const {
    if (m_bTaskRunning)
        return false;
    return m_pFrame == nullptr || !m_pFrame->IsSearchBusy();
}
