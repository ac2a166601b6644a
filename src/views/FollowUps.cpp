#include "FollowUps.h"

#include "data/BarCache.h"
#include "data/BarSeries.h"
#include "data/LargePages.h"
#include "data/Stock.h"

#include <limits>
#include <memory>

namespace {

// What a bar file costs against one test, for the progress: the file's stat or read weighs more.
constexpr qint64 FileWeight = 64;

} // namespace

TFollowUpTests::TFollowUpTests(const TStock &stock)
    : m_stock(stock), m_perStock(size_t(qMax(0, stock.CodeCount())), 0)
{
    // Room for every record, as address space: only what the scan queues is ever touched.
    m_queued.reserve(size_t(qMax(0, stock.LhbCount())));
    AdviseLargePages(m_queued.data(), qint64(m_queued.capacity() * sizeof(TQueued)));
}

void TFollowUpTests::Run(std::vector<int> &buySuccesses, std::vector<int> &sellSuccesses, TProgress &progress)
{
    const int nCode = int(m_perStock.size());
    // Counting sort by stock; within a stock the records keep their file order.
    std::vector<qint64> start(size_t(nCode) + 1, 0);
    qint64 work = 0;
    for (int c = 0; c < nCode; ++c) {
        start[size_t(c) + 1] = start[size_t(c)] + m_perStock[size_t(c)];
        if (m_perStock[size_t(c)] > 0)
            work += m_perStock[size_t(c)] + FileWeight;
    }
    // Every place is written by the sort below: no zeroing first.
    const std::unique_ptr<TTest[]> tests(new TTest[m_queued.size()]);
    AdviseLargePages(tests.get(), qint64(m_queued.size() * sizeof(TTest)));
    {
        std::vector<qint64> next(start.begin(), start.end() - 1);
        for (const TQueued &q : m_queued)
            tests[size_t(next[size_t(q.cId)]++)] = TTest{q.Date, q.Tag};
        std::vector<TQueued>().swap(m_queued);
    }
    // The progress counts in steps of at most 2^31 - 1.
    const qint64 scale = work / 0x7FFFFFFF + 1;
    const int whole = int(work / scale);
    qint64 done = 0;
    TBarCache &cache = TBarCache::Instance();
    const std::vector<QByteArray> &paths = m_stock.BarPaths();
    for (int c = 0; c < nCode; ++c) {
        const qint64 lo = start[size_t(c)], hi = start[size_t(c) + 1];
        if (lo == hi)
            continue;
        const auto columns = cache.Columns(paths[size_t(c)]);
        const qint32 n = columns ? columns->Count() : 0;
        // The records of one day of a stock usually follow each other: each distinct date is answered
        // once, and again only when another date came between.
        qint32 lastDate = std::numeric_limits<qint32>::min();
        qint64 lastLater = 0; // the first bar after lastDate
        bool buyOk = true, sellOk = true; // no bars: zero closes, a success both ways
        for (qint64 k = lo; k < hi; ++k) {
            const TTest &t = tests[size_t(k)];
            if (t.Date != lastDate && n > 0) {
                // A later date than the last one searches on from where that one was found.
                lastLater = t.Date <= 9999999 ? 0
                    : t.Date > lastDate       ? columns->FirstAfter(t.Date, lastLater)
                                              : columns->FirstAfter(t.Date);
                const qint64 later = lastLater;
                const auto firstAfter = [later](qint32) { return later; };
                TFollowUp f;
                f.c0 = columns->Close[size_t(ResolveBarIndex(n, t.Date, 0, firstAfter))];
                f.c5 = columns->Close[size_t(ResolveBarIndex(n, t.Date, 5, firstAfter))];
                buyOk = f.BuySuccess();
                sellOk = f.SellSuccess();
                lastDate = t.Date;
            }
            if (t.Tag & 1)
                sellSuccesses[size_t(t.Tag >> 1)] += sellOk ? 1 : 0;
            else
                buySuccesses[size_t(t.Tag >> 1)] += buyOk ? 1 : 0;
        }
        done += (hi - lo) + FileWeight;
        progress(0, whole, int(done / scale));
    }
}
