#include "search/CHitList.h"

#include "search/CompareHits.h"

#include <algorithm>

namespace {

constexpr uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;

uint64_t HashFolded(uint64_t h, const std::string& text) {
    for (const char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        h = (h ^ c) * FNV_PRIME;
    }
    return h;
}

bool EqualFolded(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

} // namespace

CHitList::CHitList() = default;

CHitList::~CHitList() = default;

size_t CHitList::KeyHash::operator()(const SearchHit* hit) const {
    // The directory ends in "/", which no name holds, so the two parts cannot run together.
    return static_cast<size_t>(HashFolded(HashFolded(FNV_OFFSET, hit->directory), hit->name));
}

bool CHitList::KeyEqual::operator()(const SearchHit* a, const SearchHit* b) const {
    return EqualFolded(a->name, b->name) && EqualFolded(a->directory, b->directory);
}

SearchHit* CHitList::Add(SearchHit hit) {
    auto row = std::make_unique<SearchHit>(std::move(hit));
    if (!m_keys.insert(row.get()).second)
        return nullptr;
    try {
        m_rows.push_back(std::move(row));
    } catch (...) {
        m_keys.erase(row.get());
        throw;
    }
    return m_rows.back().get();
}

void CHitList::RemoveRange(size_t first, size_t last) {
    if (first > last || last >= m_rows.size())
        return;
    for (size_t i = first; i <= last; ++i)
        m_keys.erase(m_rows[i].get());
    m_rows.erase(m_rows.begin() + static_cast<ptrdiff_t>(first),
                 m_rows.begin() + static_cast<ptrdiff_t>(last) + 1);
}

void CHitList::Clear() {
    m_keys.clear();
    m_rows.clear();
}

void CHitList::Sort(int32_t param) {
    const bool byTime = SortField(param) == HIT_FIELD_MODIFIED;
    std::stable_sort(
        m_rows.begin(), m_rows.end(),
        [param, byTime](const std::unique_ptr<SearchHit>& a, const std::unique_ptr<SearchHit>& b) {
            if (byTime && a->modifiedValid != b->modifiedValid)
                return a->modifiedValid;
            return CompareHits(*a, *b, param) < 0;
        });
}
