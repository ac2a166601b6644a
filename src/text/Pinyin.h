#pragma once
// Pinyin initials of names, as a trader types them to find a stock or a seat ("PFYH" for 浦发银行).
// A Han character stands for the first letter of each of its Mandarin readings, taken from the Unihan
// database at build time, so a character with several readings matches by any of them (长 by C and
// Z, 行 by H and X); a Latin letter or a digit stands for itself; blanks and signs are skipped.

#include <QString>

#include <vector>

// One key position: bits 0..25 are the letters A..Z, bits 26..35 the digits 0..9.
using TPinyinMask = quint64;

// What a character may be typed as; 0 for a character that is skipped.
TPinyinMask PinyinInitials(char32_t c);

// The positions of a text, one per character that is not skipped, in order.
using TPinyinKey = std::vector<TPinyinMask>;
TPinyinKey PinyinKey(const QString &text);

// The first position of the key from which the query's letters and digits match one position each,
// letter case not counting; -1 when it does not match or the query holds anything else.
int PinyinFind(const TPinyinKey &key, const QString &query);

// Codes and names to look up, with their keys made once when the list is built.
class TPinyinIndex
{
public:
    TPinyinIndex() = default;
    // code may be empty (seats have none).
    void Add(const QString &code, const QString &name);
    int Size() const { return int(m_entries.size()); }
    const QString &Code(int i) const { return m_entries[size_t(i)].code; }
    const QString &Name(int i) const { return m_entries[size_t(i)].name; }

    // The entries the query finds, best first, at most max of them: a code equal to the query, then
    // codes that begin with it, then names that begin with it or whose initials do, then names that
    // hold it or whose initials do further in; nearer the start, shorter, then earlier in the list
    // go first. Blanks around the query do not count; an empty query finds nothing.
    std::vector<int> Find(const QString &query, int max) const;
    // Whether one entry matches the query as Find matches (the filter of a list).
    bool Matches(int i, const QString &query) const;

private:
    struct TEntry
    {
        QString code;
        QString name;
        TPinyinKey key;
    };
    // The entry's rank for the query (lower is better), or -1 when it does not match.
    qint64 Rank(const TEntry &e, const QString &q, const std::vector<TPinyinMask> &masks) const;

    std::vector<TEntry> m_entries;
};
