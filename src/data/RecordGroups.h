#pragma once
// The disclosure records grouped by seat or by stock: for each key the indexes of its records, in file
// order. The drill-downs of the seat window ask for one seat's or one stock's records at every row
// click; with the groups they read those records only instead of passing over all of them.

#include <QtGlobal>

#include <vector>

class TRecordGroups
{
public:
    // Groups records 0..n-1 by key(i), for keys 0..keys-1; records whose key is outside are left out.
    template <typename Key>
    void Build(int n, int keys, Key key)
    {
        m_start.assign(size_t(keys) + 1, 0);
        for (int i = 0; i < n; ++i) {
            const qint32 k = key(i);
            if (k >= 0 && k < keys)
                ++m_start[size_t(k) + 1];
        }
        for (int k = 0; k < keys; ++k)
            m_start[size_t(k) + 1] += m_start[size_t(k)];
        m_order.resize(size_t(m_start[size_t(keys)]));
        std::vector<qint32> next(m_start.begin(), m_start.end() - 1);
        for (int i = 0; i < n; ++i) {
            const qint32 k = key(i);
            if (k >= 0 && k < keys)
                m_order[size_t(next[size_t(k)]++)] = i;
        }
    }
    int Keys() const { return m_start.empty() ? 0 : int(m_start.size()) - 1; }
    // The records of key k as [first, last) of record indexes; empty for a key outside the groups.
    const qint32 *First(int k) const { return k >= 0 && k < Keys() ? m_order.data() + m_start[size_t(k)] : nullptr; }
    const qint32 *Last(int k) const { return k >= 0 && k < Keys() ? m_order.data() + m_start[size_t(k) + 1] : nullptr; }

private:
    std::vector<qint32> m_start;
    std::vector<qint32> m_order;
};
