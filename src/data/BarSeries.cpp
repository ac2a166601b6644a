#include "BarSeries.h"

#include "data/BarCache.h"
#include "data/RawFile.h"
#include "data/Stock.h"

#include <algorithm>
#include <cstring>

void TBarSeries::Load(const TStock &stock, int cId)
{
    m_bars.clear();
    m_reach.clear();
    if (cId < 0 || cId >= stock.CodeCount())
        return;
    TRawFile f(stock.BarPath(stock.CodeText(cId)));
    // A bar file larger than any real one is damaged: no bars.
    if (!f.IsOpen() || f.Size() > MaxBarFileBytes)
        return;
    const qint64 n = f.Size() / qint64(sizeof(TDayBar));
    m_bars.resize(size_t(n));
    if (!f.ReadAt(0, m_bars.data(), n * qint64(sizeof(TDayBar)))) {
        m_bars.clear();
        return;
    }
    m_reach.resize(m_bars.size());
    for (size_t i = 0; i < m_bars.size(); ++i)
        m_reach[i] = i == 0 ? m_bars[0].Date : qMax(m_reach[i - 1], m_bars[i].Date);
}

TDayBar TBarSeries::At(qint32 key, qint32 offset) const
{
    TDayBar b;
    std::memset(&b, 0, sizeof b);
    const qint32 n = qint32(m_bars.size());
    if (n <= 0)
        return b;
    const auto firstAfter = [this](qint32 k) {
        return qint64(std::upper_bound(m_reach.begin(), m_reach.end(), k) - m_reach.begin());
    };
    return m_bars[size_t(ResolveBarIndex(n, key, offset, firstAfter))];
}

qint64 TBarSeries::IndexOf(qint32 key, qint32 offset) const
{
    const qint32 n = qint32(m_bars.size());
    if (n <= 0)
        return -1;
    return ResolveBarIndex(n, key, offset, [this](qint32 k) {
        return qint64(std::upper_bound(m_reach.begin(), m_reach.end(), k) - m_reach.begin());
    });
}
