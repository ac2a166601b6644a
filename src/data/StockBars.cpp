// The store's bar lookups: each reads only the bars it needs, through the process's bar cache for the
// lookups by date.
#include "Stock.h"

#include "data/BarCache.h"
#include "data/BarSeries.h"
#include "data/RawFile.h"

#include <cstring>

namespace {

TDayBar ZeroBar()
{
    TDayBar b;
    std::memset(&b, 0, sizeof b);
    return b;
}

} // namespace

QString TStock::BarFileName(const QString &code) const
{
    const QString c = code.trimmed();
    // A code names a file in its market's folder; one holding a path separator or a drive's colon would
    // lead the read elsewhere, so it names no file (and gives the all-zero bar).
    if (c.contains(u'/') || c.contains(u'\\') || c.contains(u':'))
        return QString();
    return NativePath(BarConfigPath(c, ShDay, SzDay));
}

QString TStock::BarConfigPath(const QString &code, const QString &shDay, const QString &szDay)
{
    const QString c = code.trimmed();
    const QString market = MarketOf(c);
    const QString dir = market == u"sh" ? shDay : market == u"sz" ? szDay : QString();
    return dir + c + QStringLiteral(".day");
}

QByteArray TStock::BarPath(const QString &code) const
{
    return FileNameBytes(BarFileName(code));
}

const std::vector<QByteArray> &TStock::BarPaths() const
{
    const quint64 table = Generation(m_codeTable, Code.Data);
    if (m_barPathsMade != table || m_barPathsSh != ShDay || m_barPathsSz != SzDay) {
        m_barPaths.assign(size_t(CodeCount()), QByteArray());
        for (int c = 0; c < CodeCount(); ++c)
            m_barPaths[size_t(c)] = BarPath(CodeText(c));
        m_barPathsMade = table;
        m_barPathsSh = ShDay;
        m_barPathsSz = SzDay;
    }
    return m_barPaths;
}

TDayBar TStock::DayBar(const QString &code, qint32 key, qint32 offset) const
{
    const QByteArray path = BarPath(code);
    TRawFile file(path);
    // A bar file larger than any real one is damaged: it has no bars.
    if (!file.IsOpen() || file.Size() > MaxBarFileBytes)
        return ZeroBar();
    const qint64 n = file.Size() / qint64(sizeof(TDayBar));
    if (n <= 0)
        return ZeroBar();
    qint64 i = 0;
    if (key > 9999999) {
        // Finding the bar of a date takes the file's dates: from the cache, or read once and kept.
        const auto columns = TBarCache::Instance().Columns(path, file);
        if (!columns || columns->Count() != n)
            return ZeroBar();
        i = ResolveBarIndex(qint32(n), key, offset, [&columns](qint32 k) { return columns->FirstAfter(k); });
    } else {
        i = ResolveBarIndex(qint32(n), key, offset, [n](qint32) { return n; });
    }
    TDayBar bar;
    if (!file.ReadAt(i * qint64(sizeof(TDayBar)), &bar, sizeof bar))
        return ZeroBar();
    return bar;
}

void TStock::NewestBars(const QString &code, TDayBar &newest, TDayBar &previous) const
{
    TBarCache::Instance().NewestBars(BarPath(code), newest, previous);
}

void TStock::DayBarOfIndex(qint32 cId, qint32 key, qint32 offset, TDayBar &bar) const
{
    if (cId < 0 || cId >= CodeCount())
        return;
    bar = DayBar(GbkField(CodeRecords()[cId].Code, 6), key, offset);
}
