/*
 * Turns text into one mask per typeable character and matches queries against those masks. A
 * letter or digit, full-width folded to ASCII, sets one bit; a character from U+3400 up takes its
 * mask from the build-time table, by direct index in the dense range or by binary search in the
 * sorted sparse list. TPinyinIndex computes each entry's key once in Add, and Find and Matches
 * both go through Rank.
 */
#include "Pinyin.h"

#include <QList>

#include <algorithm>
#include <cstdint>

// The table made at build time from the Unihan readings (PinyinTableGen): a palette of initial masks,
// a dense index into it for U+3400..U+9FFF and a sorted list of the other characters.
namespace PinyinTable {
extern const std::uint32_t Palette[];
extern const char32_t DenseFirst, DenseLast;
extern const std::uint16_t Dense[];
extern const int SparseCount;
extern const char32_t SparseCp[];
extern const std::uint16_t SparseIndex[];
} // namespace PinyinTable

namespace {

// Digits come after the 26 letters, so '0' is bit 26 and '9' bit 35, which is why the mask needs
// 64 bits.
constexpr int DigitBit = 26;

TPinyinMask HanInitials(char32_t c)
{
    using namespace PinyinTable;
    std::uint16_t index = 0;
    if (c >= DenseFirst && c <= DenseLast) {
        index = Dense[c - DenseFirst];
    } else {
        const char32_t *end = SparseCp + SparseCount;
        const char32_t *it = std::lower_bound(SparseCp, end, c);
        if (it != end && *it == c)
            index = SparseIndex[it - SparseCp];
    }
    return Palette[index];
}

// The query's position masks: one bit each; empty when a character is neither letter nor digit.
std::vector<TPinyinMask> QueryMasks(const QString &query)
{
    std::vector<TPinyinMask> out;
    for (QChar ch : query) {
        const TPinyinMask m = PinyinInitials(ch.unicode());
        // Only ASCII letters and digits make query masks: a Han or full-width query character
        // empties the result, so such a query never matches by initials, only as plain text in
        // Rank.
        if (m == 0 || ch.unicode() >= 0x80)
            return {};
        out.push_back(m);
    }
    return out;
}

int MatchFrom(const TPinyinKey &key, const std::vector<TPinyinMask> &q)
{
    if (q.empty() || q.size() > key.size())
        return -1;
    // Tries each start in turn and returns the first where every query position shares a bit with
    // the key; e.g. key [P, F, Y, H|X] and query "YH" fail at 0 and 1 and match at 2.
    for (size_t start = 0; start + q.size() <= key.size(); ++start) {
        size_t i = 0;
        while (i < q.size() && (key[start + i] & q[i]))
            ++i;
        if (i == q.size())
            return int(start);
    }
    return -1;
}

} // namespace

TPinyinMask PinyinInitials(char32_t c)
{
    // Full-width letters and digits (Ａ, ９) count as their ASCII forms.
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    if (c >= 'a' && c <= 'z')
        return TPinyinMask(1) << (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return TPinyinMask(1) << (c - 'A');
    if (c >= '0' && c <= '9')
        return TPinyinMask(1) << (DigitBit + int(c - '0'));
    if (c < 0x3400)
        return 0;
    return HanInitials(c);
}

TPinyinKey PinyinKey(const QString &text)
{
    TPinyinKey key;
    key.reserve(size_t(text.size()));
    for (char32_t c : text.toUcs4())
        if (const TPinyinMask m = PinyinInitials(c))
            key.push_back(m);
    return key;
}

int PinyinFind(const TPinyinKey &key, const QString &query)
{
    return MatchFrom(key, QueryMasks(query));
}

void TPinyinIndex::Add(const QString &code, const QString &name)
{
    m_entries.push_back({code, name, PinyinKey(name)});
}

// The lambda packs the class into bits 40 and up, the start capped at 0xFFFF into bits 20..39 and
// the name length capped at 0xFFFFF into bits 0..19, so one integer compare orders by all three;
// e.g. class 3 at position 2 with a 4-character name gives (3 << 40) | (2 << 20) | 4.
qint64 TPinyinIndex::Rank(const TEntry &e, const QString &q, const std::vector<TPinyinMask> &masks) const
{
    // Rank = class, then where the match starts, then the name's length: smaller is better.
    auto rank = [&e](qint64 cls, qint64 pos) { return (cls << 40) | (qMin<qint64>(pos, 0xFFFF) << 20) | qMin<qint64>(e.name.size(), 0xFFFFF); };
    // An empty code, as a seat has, skips the code classes and is judged by its name alone.
    if (!e.code.isEmpty()) {
        if (e.code.compare(q, Qt::CaseInsensitive) == 0)
            return rank(0, 0);
        if (e.code.startsWith(q, Qt::CaseInsensitive))
            return rank(1, 0);
    }
    const qsizetype at = e.name.indexOf(q, 0, Qt::CaseInsensitive);
    const int initials = MatchFrom(e.key, masks);
    if (at == 0 || initials == 0)
        return rank(2, 0);
    if (at > 0 || initials > 0)
        return rank(3, at > 0 && (initials < 0 || at < initials) ? at : initials);
    return -1;
}

bool TPinyinIndex::Matches(int i, const QString &query) const
{
    const QString q = query.trimmed();
    return !q.isEmpty() && i >= 0 && i < Size() && Rank(m_entries[size_t(i)], q, QueryMasks(q)) >= 0;
}

std::vector<int> TPinyinIndex::Find(const QString &query, int max) const
{
    const QString q = query.trimmed();
    std::vector<std::pair<qint64, int>> hits;
    if (q.isEmpty() || max <= 0)
        return {};
    const std::vector<TPinyinMask> masks = QueryMasks(q);
    for (int i = 0; i < Size(); ++i) {
        const qint64 r = Rank(m_entries[size_t(i)], q, masks);
        if (r >= 0)
            hits.emplace_back(r, i);
    }
    const size_t n = qMin(hits.size(), size_t(max));
    // Equal ranks fall back to the entry index held second in each pair, so list order breaks
    // ties.
    std::partial_sort(hits.begin(), hits.begin() + qsizetype(n), hits.end());
    std::vector<int> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(hits[i].second);
    return out;
}
