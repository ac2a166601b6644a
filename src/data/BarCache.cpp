#include "BarCache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>

namespace {

// A file written within the last two seconds may be written again within the same tick of the file
// system's clock, leaving its stamp as it was: such a file is read but not kept.
bool RecentlyWritten(const TFileStamp &stamp)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return nowNs - stamp.ModifiedNs < 2000000000LL;
}

TDayBar BarAt(const char *bytes, qint64 i)
{
    TDayBar b;
    std::memcpy(&b, bytes + i * qint64(sizeof(TDayBar)), sizeof b);
    return b;
}

} // namespace

qint64 TBarColumns::FirstAfter(qint32 key) const
{
    return qint64(std::upper_bound(Reach.begin(), Reach.end(), key) - Reach.begin());
}

qint64 TBarColumns::FirstAfter(qint32 key, qint64 from) const
{
    const qint64 n = qint64(Reach.size());
    qint64 lo = from, hi = from, step = 1; // every bar before lo is dated key or earlier
    while (hi < n && Reach[size_t(hi)] <= key) {
        lo = hi + 1;
        hi = lo + step;
        step *= 2;
    }
    hi = qMin(hi, n);
    return qint64(std::upper_bound(Reach.begin() + lo, Reach.begin() + hi, key) - Reach.begin());
}

qint64 TBarColumns::Bytes() const
{
    return qint64(sizeof(TBarColumns)) + qint64(Reach.capacity() + Close.capacity()) * qint64(sizeof(qint32)) + 64;
}

TBarCache &TBarCache::Instance()
{
    static TBarCache cache;
    return cache;
}

std::shared_ptr<const TBarColumns> TBarCache::Fresh(const QByteArray &path, const TFileStamp &now, bool whole)
{
    const auto found = m_index.find(path);
    if (found == m_index.end())
        return nullptr;
    const TList::iterator it = found.value();
    if (!now.Valid() || now != it->Columns->Stamp) {
        Drop(it); // the file was replaced, written again or removed
        return nullptr;
    }
    if (whole && !it->Columns->Whole)
        return nullptr; // only the newest bars are kept: the file is read, and the entry replaced
    ++m_hits;
    m_entries.splice(m_entries.begin(), m_entries, it);
    return it->Columns;
}

std::shared_ptr<const TBarColumns> TBarCache::Columns(const QByteArray &path)
{
    if (m_index.contains(path)) {
        const TFileStamp now = StampOf(path);
        if (auto cached = Fresh(path, now, true))
            return cached;
        if (!now.Valid())
            return nullptr;
    }
    TRawFile file(path);
    return file.IsOpen() ? Read(path, file) : nullptr;
}

std::shared_ptr<const TBarColumns> TBarCache::Columns(const QByteArray &path, const TRawFile &file)
{
    if (auto cached = Fresh(path, file.Stamp(), true))
        return cached;
    return Read(path, file);
}

bool TBarCache::Keeps(const TFileStamp &stamp, qint64 bytes) const
{
    return m_limit > 0 && bytes < m_limit && !RecentlyWritten(stamp);
}

void TBarCache::Keep(const QByteArray &path, std::shared_ptr<TBarColumns> columns)
{
    const auto old = m_index.find(path);
    if (old != m_index.end())
        Drop(old.value());
    m_entries.push_front(TEntry{path, std::move(columns)});
    m_index.insert(path, m_entries.begin());
    m_bytes += m_entries.front().Columns->Bytes();
    while (m_bytes > m_limit && !m_entries.empty())
        Drop(std::prev(m_entries.end()));
}

std::shared_ptr<const TBarColumns> TBarCache::Read(const QByteArray &path, const TRawFile &file)
{
    if (!file.IsOpen() || file.Size() > MaxBarFileBytes)
        return nullptr;
    const qint64 n = file.Size() / qint64(sizeof(TDayBar));
    const qint64 bytes = n * qint64(sizeof(TDayBar));
    if (qint64(m_buffer.size()) < bytes)
        m_buffer.resize(size_t(bytes));
    if (!file.ReadAt(0, m_buffer.data(), bytes))
        return nullptr;
    ++m_reads;
    // Columns that are not kept are built in the same scratch columns from file to file, once no caller
    // holds them any more: no fresh memory for a read that is used once.
    const bool keep = Keeps(file.Stamp(), n * 8);
    std::shared_ptr<TBarColumns> columns;
    if (!keep && m_scratch && m_scratch.use_count() == 1)
        columns = m_scratch;
    else
        columns = std::make_shared<TBarColumns>();
    columns->Stamp = file.Stamp();
    columns->Whole = true;
    // Filled by appending, so that the columns are written once, not zeroed first.
    columns->Reach.clear();
    columns->Close.clear();
    columns->Reach.reserve(size_t(n));
    columns->Close.reserve(size_t(n));
    const char *p = m_buffer.data();
    qint32 reach = 0;
    for (qint64 i = 0; i < n; ++i, p += sizeof(TDayBar)) {
        qint32 date, close;
        std::memcpy(&date, p + offsetof(TDayBar, Date), sizeof date);
        std::memcpy(&close, p + offsetof(TDayBar, Close), sizeof close);
        reach = i == 0 ? date : qMax(reach, date);
        columns->Reach.push_back(reach);
        columns->Close.push_back(close);
    }
    if (n > 0) {
        columns->Newest = BarAt(m_buffer.data(), n - 1);
        columns->Previous = BarAt(m_buffer.data(), n > 1 ? n - 2 : 0);
    } else {
        std::memset(&columns->Newest, 0, sizeof columns->Newest);
        std::memset(&columns->Previous, 0, sizeof columns->Previous);
    }
    if (m_buffer.size() > (size_t(4) << 20))
        std::vector<char>().swap(m_buffer); // an unusually large file's buffer is not kept
    if (keep)
        Keep(path, columns);
    else
        m_scratch = columns;
    return columns;
}

void TBarCache::NewestBars(const QByteArray &path, TDayBar &newest, TDayBar &previous)
{
    std::memset(&newest, 0, sizeof newest);
    std::memset(&previous, 0, sizeof previous);
    if (m_index.contains(path)) {
        const TFileStamp now = StampOf(path);
        if (auto cached = Fresh(path, now, false)) {
            newest = cached->Newest;
            previous = cached->Previous;
            return;
        }
        if (!now.Valid())
            return;
    }
    // Only the two bars at the end are read, and kept by themselves for the next computation.
    TRawFile file(path);
    if (!file.IsOpen() || file.Size() > MaxBarFileBytes)
        return;
    const qint64 n = file.Size() / qint64(sizeof(TDayBar));
    if (n > 0) {
        TDayBar two[2];
        const qint64 first = n > 1 ? n - 2 : 0;
        const qint64 count = n > 1 ? 2 : 1;
        if (!file.ReadAt(first * qint64(sizeof(TDayBar)), two, count * qint64(sizeof(TDayBar))))
            return;
        newest = two[count - 1];
        previous = two[0];
    }
    if (Keeps(file.Stamp(), 0)) {
        auto columns = std::make_shared<TBarColumns>();
        columns->Stamp = file.Stamp();
        columns->Whole = false;
        columns->Newest = newest;
        columns->Previous = previous;
        Keep(path, std::move(columns));
    }
}

void TBarCache::Drop(TList::iterator it)
{
    m_bytes -= it->Columns->Bytes();
    m_index.remove(it->Path);
    m_entries.erase(it);
}

void TBarCache::SetLimit(qint64 bytes)
{
    m_limit = qMax<qint64>(0, bytes);
    while (m_bytes > m_limit && !m_entries.empty())
        Drop(std::prev(m_entries.end()));
}

void TBarCache::Clear()
{
    m_scratch.reset();
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
    m_hits = 0;
    m_reads = 0;
}
