#pragma once
// The follow-up test of many listing records at once (the close five bars after a record's day against
// its day's close): the records are gathered during a view's scan, grouped by stock with a counting
// sort, and each stock's bar file is looked at once, through the process's bar cache, answering each
// distinct date of the stock once.

#include "data/Records.h"
#include "views/Progress.h"

#include <vector>

class TStock;

class TFollowUpTests
{
public:
    explicit TFollowUpTests(const TStock &stock);

    // Queues the test of a record: a net buy is tested for a rise, anything else for a fall.
    void Add(const TLhbRecord &r, bool buy)
    {
        m_queued.push_back(TQueued{r.cId, r.Date, r.yId * 2 + (buy ? 0 : 1)});
        ++m_perStock[size_t(r.cId)];
    }
    bool Empty() const { return m_queued.empty(); }

    // Runs the queued tests and adds each seat's buy and sell successes (indexed by yId, sized by the
    // caller); progress runs from 0 to the whole work once, stock by stock.
    void Run(std::vector<int> &buySuccesses, std::vector<int> &sellSuccesses, TProgress &progress);

private:
    struct TQueued
    {
        qint32 cId;
        qint32 Date;
        qint32 Tag; // yId * 2, + 1 for a sell
    };
    struct TTest
    {
        qint32 Date;
        qint32 Tag;
    };
    const TStock &m_stock;
    std::vector<TQueued> m_queued;
    std::vector<qint32> m_perStock;
};
