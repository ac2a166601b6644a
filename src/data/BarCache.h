#pragma once
// The bar files' lookup columns, kept for the whole process and checked against the file system: an
// entry serves only while its file's device, inode, size and modification time (nanoseconds) are what
// they were when it was read, so a bar file replaced or written again on disk is read anew at its next
// lookup. The entries are bounded in bytes; the least recently used go first.

#include "data/RawFile.h"
#include "data/Records.h"

#include <QByteArray>
#include <QHash>

#include <list>
#include <memory>
#include <vector>

// A bar file larger than this is no real one (about 6,000 years of bars): it is read as damaged, with
// no bars, rather than taken into memory.
constexpr qint64 MaxBarFileBytes = qint64(64) << 20;

// What the lookups by date and the follow-up test need of one bar file.
struct TBarColumns
{
    TFileStamp Stamp;
    // Reach[i]: the latest date among bars 0..i. Ascending, so the first bar dated after a key is found
    // by a binary search even in a file whose dates are out of order.
    std::vector<qint32> Reach;
    std::vector<qint32> Close;
    TDayBar Newest{}, Previous{}; // bars n-1 and n-2 (n-1 again with one bar); zero without bars
    bool Whole = true;            // false: only Newest and Previous are known (Reach and Close are empty)

    qint32 Count() const { return qint32(Close.size()); }
    // The index of the first bar dated after key, or Count().
    qint64 FirstAfter(qint32 key) const;
    // The same, knowing that no bar before from is dated after key: a search forward from there, in
    // steps that double, as the records of a stock usually come in date order.
    qint64 FirstAfter(qint32 key, qint64 from) const;
    qint64 Bytes() const;
};

class TBarCache
{
public:
    static TBarCache &Instance();

    // The columns of the bar file at path as it is now; null when there is no regular file there, or
    // it is larger than MaxBarFileBytes or cannot be read (no bars).
    std::shared_ptr<const TBarColumns> Columns(const QByteArray &path);
    // The same for a file already open, read through it when the cache holds nothing for its stamp.
    std::shared_ptr<const TBarColumns> Columns(const QByteArray &path, const TRawFile &file);
    // The newest bar and the one before it, from the cache when it holds the file as it is now, otherwise
    // read from the end of the file (and those two kept); both zero when there are no bars.
    void NewestBars(const QByteArray &path, TDayBar &newest, TDayBar &previous);

    // At most this many bytes are kept (0: nothing is kept); 256 MB unless set.
    void SetLimit(qint64 bytes);
    qint64 Limit() const { return m_limit; }
    qint64 Bytes() const { return m_bytes; }
    int Entries() const { return int(m_entries.size()); }
    qint64 Hits() const { return m_hits; }
    qint64 Reads() const { return m_reads; }
    void Clear();

private:
    struct TEntry
    {
        QByteArray Path;
        std::shared_ptr<const TBarColumns> Columns;
    };
    using TList = std::list<TEntry>;

    // The entry of path while its stamp is now; whole: only an entry with the file's columns serves.
    std::shared_ptr<const TBarColumns> Fresh(const QByteArray &path, const TFileStamp &now, bool whole);
    bool Keeps(const TFileStamp &stamp, qint64 bytes) const;
    void Keep(const QByteArray &path, std::shared_ptr<TBarColumns> columns);
    std::shared_ptr<const TBarColumns> Read(const QByteArray &path, const TRawFile &file);
    void Drop(TList::iterator it);

    TList m_entries; // most recently used first
    QHash<QByteArray, TList::iterator> m_index;
    std::vector<char> m_buffer; // the bytes of the file being read, reused from file to file
    std::shared_ptr<TBarColumns> m_scratch; // the columns last read and not kept
    qint64 m_limit = qint64(256) << 20;
    qint64 m_bytes = 0;
    qint64 m_hits = 0;
    qint64 m_reads = 0;
};
