/*
 * Holds the rows of the search result as unique_ptrs, so a SearchHit keeps its address while rows
 * are moved, compacted or sorted. Add returns a pointer that stays valid until that row is removed
 * or the list is cleared. StampUnscanned fills in the rows that the content pass left without a
 * size and names those to drop. RemoveRows then compacts the list. Sort reorders the list and
 * returns, for each new position, the row's former index.
 */
#include "search/CHitList.h"

#include "search/CompareHits.h"
#include "text/AsciiCase.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

CHitList::CHitList() = default;

CHitList::~CHitList() = default;

SearchHit* CHitList::Add(SearchHit hit) {
    m_rows.push_back(std::make_unique<SearchHit>(std::move(hit)));
    return m_rows.back().get();
}

// The indices must be strictly increasing and below the row count; a repeated or out-of-order
// index keeps the later ones from matching. For example, with five rows and {1, 3}, row 2 moves to
// 1, row 4 moves to 2, and three rows remain.
void CHitList::RemoveRows(const std::vector<size_t>& rows) {
    if (rows.empty())
        return;
    // The rows before the first one removed stay where they are.
    size_t kept = rows.front();
    size_t next = 0;
    for (size_t r = rows.front(); r < m_rows.size(); ++r) {
        if (next < rows.size() && rows[next] == r) {
            ++next;
            m_rows[r].reset();
            continue;
        }
        if (kept != r)
            m_rows[kept] = std::move(m_rows[r]);
        ++kept;
    }
    m_rows.resize(kept);
}

// A negative size marks a row that the content pass did not reach; stat supplies its size and
// time. The removed indices come back in increasing order, as RemoveRows needs. nFirst becomes the
// lowest stamped row, or the row count when none was stamped.
std::vector<size_t> CHitList::StampUnscanned(size_t& nFirst) {
    std::vector<size_t> gone;
    nFirst = m_rows.size();
    for (size_t row = 0; row < m_rows.size(); ++row) {
        SearchHit& hit = *m_rows[row];
        if (hit.size >= 0)
            continue;
        struct stat st {};
        const std::string path = hit.directory + hit.name;
        // An empty or vanished file is never listed.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
            gone.push_back(row);
            continue;
        }
        hit.size = st.st_size;
        SetHitModified(hit, st.st_mtim.tv_sec);
        nFirst = std::min(nFirst, row);
    }
    return gone;
}

void CHitList::Clear() {
    m_rows.clear();
}

// Works with packed keys. Numbers are biased, and text becomes its first 16 bytes folded by
// FoldAscii and packed most-significant first. With direction 0 or an unknown field the order is
// left as it is. Rows without a valid time come after all others in both directions. stable_sort
// keeps the previous order of equal rows.
std::vector<uint32_t> CHitList::Sort(int field, int direction) {
    // The keys sit side by side with the start of each row's field, so that most comparisons
    // of a million rows decide without reaching the records themselves.
    struct Key {
        uint64_t high;
        uint64_t low;
        uint32_t row;
        bool valid;
    };
    // Flipping the sign bit makes unsigned order match signed order: −1 becomes 0x7FFF…FF and 0
    // becomes 0x8000…00.
    const auto biased = [](int64_t v) { return static_cast<uint64_t>(v) ^ (1ULL << 63); };
    // Missing bytes count as 0, so "ab" sorts before "abc" when the shared bytes are equal.
    const auto prefix = [](const std::string& text, size_t from) {
        uint64_t v = 0;
        for (size_t i = from; i < from + 8; ++i) {
            const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
            v = (v << 8) | FoldAscii(c);
        }
        return v;
    };
    std::vector<Key> keys(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const SearchHit& hit = *m_rows[r];
        Key& key = keys[r];
        key.row = static_cast<uint32_t>(r);
        key.valid = true;
        switch (field) {
        case HIT_FIELD_COUNT:
            key.high = biased(hit.count);
            break;
        case HIT_FIELD_NAME:
        case HIT_FIELD_DIRECTORY: {
            const std::string& text = field == HIT_FIELD_NAME ? hit.name : hit.directory;
            key.high = prefix(text, 0);
            key.low = prefix(text, 8);
            break;
        }
        case HIT_FIELD_MODIFIED:
            key.high = biased(hit.modified);
            key.valid = hit.modifiedValid;
            break;
        case HIT_FIELD_SIZE:
            key.high = biased(hit.size);
            break;
        default:
            break;
        }
    }
    const bool text = field == HIT_FIELD_NAME || field == HIT_FIELD_DIRECTORY;
    const bool byTime = field == HIT_FIELD_MODIFIED;
    std::vector<uint32_t> order(m_rows.size());
    const bool sorted = direction != 0 && field >= HIT_FIELD_COUNT && field <= HIT_FIELD_SIZE;
    if (sorted) {
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            if (byTime && a.valid != b.valid)
                return a.valid;
            if (byTime && !a.valid)
                return false;
            if (a.high != b.high || a.low != b.low) {
                const bool less = a.high != b.high ? a.high < b.high : a.low < b.low;
                return direction > 0 ? less : !less;
            }
            // Equal starts: only a text can still differ, after its first 16 bytes.
            return text && CompareHits(*m_rows[a.row], *m_rows[b.row], field, direction) < 0;
        });
    }
    // The pointers move, not the records, so every SearchHit keeps its address.
    std::vector<std::unique_ptr<SearchHit>> rows(m_rows.size());
    for (size_t r = 0; r < keys.size(); ++r) {
        order[r] = keys[r].row;
        rows[r] = std::move(m_rows[keys[r].row]);
    }
    m_rows = std::move(rows);
    return order;
}
