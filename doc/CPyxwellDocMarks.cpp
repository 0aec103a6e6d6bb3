// The marks of CPyxwellDoc and the marks file.
#include "doc/CPyxwellDoc.h"

#include "app/CUtil.h"
#include "doc/Hints.h"
#include "doc/IDocFrame.h"
#include "doc/IDocUi.h"
#include "doc/MarkSearch.h"
#include "platform/CAtomicFile.h"
#include "platform/CFileError.h"
#include "platform/PhysicalMemory.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace {

constexpr size_t MARK_RECORD = 8;
constexpr size_t MARKS_CHUNK = 1 << 20; // records per read or write

int64_t DecodeLittleEndian(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

void EncodeLittleEndian(int64_t value, unsigned char* p) {
    auto v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i, v >>= 8)
        p[i] = static_cast<unsigned char>(v & 0xFF);
}

} // namespace

void CPyxwellDoc::ShowMarkCount() {
    if (m_pFrame != nullptr)
        m_pFrame->ShowMarkCount(GetMarkCount());
}

void CPyxwellDoc::SetMarkFlag(int64_t pos) {
    const int64_t i = pos - m_nPageStart;
    if (i < 0 || i >= static_cast<int64_t>(m_nPageBytes) + m_nExtraBytes)
        return;
    const auto at = MarksLowerBound(m_arMarks, pos);
    if (at != m_arMarks.end() && *at == pos)
        m_abFlags[static_cast<size_t>(i)] |= FLAG_MARKED;
    else
        m_abFlags[static_cast<size_t>(i)] &= static_cast<unsigned char>(~FLAG_MARKED);
}

void CPyxwellDoc::SetMark(int64_t pos, bool bSet) {
    const auto at = m_arMarks.begin() + (MarksLowerBound(m_arMarks, pos) - m_arMarks.cbegin());
    const bool found = at != m_arMarks.end() && *at == pos;
    if (found == bSet)
        return;
    if (bSet)
        m_arMarks.insert(at, pos);
    else
        m_arMarks.erase(at); // with duplicates only the first equal entry goes
    ShowMarkCount();
    SetMarkFlag(pos);
}

void CPyxwellDoc::SortMarks() {
    if (m_arMarks.size() > 1)
        std::sort(m_arMarks.begin(), m_arMarks.end());
}

bool CPyxwellDoc::FindMark(int64_t request, int64_t* pPos) const {
    if (!IsOpen() || m_arMarks.empty())
        return false;
    const int64_t start = m_nPageStart;
    const int64_t first = m_arMarks.front();
    const int64_t last = m_arMarks.back();
    int64_t target = 0;
    bool answer = false;
    switch (request) {
    case POS_FIRST:
        target = first;
        answer = first != start;
        break;
    case POS_LAST:
        target = last;
        answer = last != start;
        break;
    case POS_NEXT: {
        // The first mark after the page start, or the last mark when there is none.
        const auto above =
            start == INT64_MAX ? m_arMarks.cend() : MarksLowerBound(m_arMarks, start + 1);
        target = above == m_arMarks.end() ? last : *above;
        answer = start < target;
        break;
    }
    case POS_PREV: {
        // The last mark before the page start, or the first mark when there is none.
        const auto below = MarksLowerBound(m_arMarks, start);
        target = below == m_arMarks.begin() ? first : *(below - 1);
        answer = start > target;
        break;
    }
    default:
        return false;
    }
    if (pPos != nullptr)
        *pPos = target;
    return answer;
}

void CPyxwellDoc::ClearMarks() {
    m_arMarks.clear();
    m_arMarks.shrink_to_fit();
    ShowMarkCount();
}

void CPyxwellDoc::SetFoundMarks(std::vector<int64_t> positions, bool bReplace) {
    if (bReplace) {
        m_arMarks = std::move(positions);
    } else {
        // A position that is a mark already stays one mark.
        std::vector<int64_t> added;
        std::set_difference(positions.begin(), positions.end(), m_arMarks.begin(), m_arMarks.end(),
                            std::back_inserter(added));
        const auto middle = static_cast<std::ptrdiff_t>(m_arMarks.size());
        m_arMarks.insert(m_arMarks.end(), added.begin(), added.end());
        std::inplace_merge(m_arMarks.begin(), m_arMarks.begin() + middle, m_arMarks.end());
    }
    ShowMarkCount();
    PreparePage();
    UpdateAllViews(HINT_MARKS_CHANGED);
}

void CPyxwellDoc::RemoveAllMarks() {
    ClearMarks();
    PreparePage();
    UpdateAllViews(HINT_MARKS_CHANGED);
}

bool CPyxwellDoc::ReadMarks(const std::string& path) {
    bool ok = true;
    try {
        CPosixFile file;
        file.OpenRead(path);
        // Only a regular file has an end: a device or a terminal would be read until memory
        // runs out.
        struct stat st {};
        if (::fstat(file.Fd(), &st) != 0 || !S_ISREG(st.st_mode))
            throw CFileError(FileCause::accessDenied, path);
        // Read through its own name, the data file would be taken for a marks file as it is,
        // unlike on a system where the open data file is held exclusively.
        if (m_file.IsSameFile(path))
            throw CFileError(FileCause::sharingViolation, path);
        // Each record takes its own size in memory. A (sparse) file larger than the machine's
        // memory fails here instead of after reading all of it.
        const size_t before = m_arMarks.size();
        const auto records = static_cast<uint64_t>(file.Length()) / MARK_RECORD;
        const uint64_t memory = PhysicalMemory();
        if (records > m_arMarks.max_size() - before ||
            (memory != 0 && (records + before) * MARK_RECORD > memory))
            throw std::bad_alloc();
        m_arMarks.reserve(before + static_cast<size_t>(records));
        // A small file gets a buffer of its size; one record more shows the end in one read.
        const uint64_t wanted = std::min<uint64_t>(records + 1, MARKS_CHUNK) * MARK_RECORD;
        std::vector<unsigned char> buffer(static_cast<size_t>(wanted));
        for (;;) {
            const size_t got = file.Read(buffer.data(), buffer.size());
            const size_t records = got / MARK_RECORD;
            for (size_t r = 0; r < records; ++r)
                m_arMarks.push_back(DecodeLittleEndian(buffer.data() + r * MARK_RECORD));
            // A short read is the end of the file; a partial record there is ignored.
            if (got < buffer.size())
                break;
        }
        // Sorting the marks read and merging them with the sorted rest gives the same list
        // as sorting everything; a file this program wrote is already in order.
        const auto mid = m_arMarks.begin() + static_cast<std::ptrdiff_t>(before);
        if (!std::is_sorted(mid, m_arMarks.end()))
            std::sort(mid, m_arMarks.end());
        std::inplace_merge(m_arMarks.begin(), mid, m_arMarks.end());
    } catch (const CFileError&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    } catch (const std::length_error&) {
        ok = false;
    }
    if (!ok)
        ClearMarks();
    ShowMarkCount();
    return ok;
}

void CPyxwellDoc::WriteMarksFile(const std::string& path) {
    try {
        CAtomicFile out(path, &m_file);
        std::vector<unsigned char> buffer;
        buffer.reserve(std::min(m_arMarks.size(), MARKS_CHUNK) * MARK_RECORD);
        for (size_t i = 0; i < m_arMarks.size(); ++i) {
            buffer.resize(buffer.size() + MARK_RECORD);
            EncodeLittleEndian(m_arMarks[i], buffer.data() + buffer.size() - MARK_RECORD);
            if (buffer.size() == MARKS_CHUNK * MARK_RECORD) {
                out.Write(buffer.data(), buffer.size());
                buffer.clear();
            }
        }
        out.Write(buffer.data(), buffer.size());
        out.Commit();
    } catch (const std::bad_alloc&) {
        throw CFileError(FileCause::genericException, path);
    }
}

bool CPyxwellDoc::WriteMarks(const std::string& path) {
    try {
        WriteMarksFile(path);
        return true;
    } catch (const CFileError&) {
        return false;
    }
}

std::string CPyxwellDoc::DefaultMarksFileName() const {
    CUtil parts;
    parts.SplitPath(m_strPathName);
    return parts.m_strDrive + parts.m_strDir + parts.m_strFName + ".mrk";
}

void CPyxwellDoc::ExportMarks() {
    std::string chosen;
    if (m_pUi == nullptr || !m_pUi->AskMarksPath(true, DefaultMarksFileName(), chosen))
        return;
    // The user asked for the file: a write that fails says why, and the marks stay.
    try {
        WriteMarksFile(chosen);
    } catch (const CFileError& error) {
        m_pUi->ReportFileError(error);
    }
}

void CPyxwellDoc::ImportMarks() {
    std::string chosen;
    if (m_pUi == nullptr || !m_pUi->AskMarksPath(false, DefaultMarksFileName(), chosen))
        return;
    ReadMarks(chosen);
    PreparePage();
    UpdateAllViews(HINT_MARKS_CHANGED);
}
