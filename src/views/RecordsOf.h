#pragma once
// The drill-downs' way to the records of one seat or one stock: through the store's record groups when
// they are there, else by a pass over all records. Either way the records come in file order.

#include "data/RecordGroups.h"
#include "data/Stock.h"

// Calls visit(record) for every record whose key is key: match(record, key) says so in a pass. A group of
// more than a sixteenth of the records is read by the pass too: records spread over the whole image are
// read faster in their order than one by one.
template <typename Match, typename Visit>
void ForEachRecordOf(const TStock &stock, const TRecordGroups *groups, int key, Match match, Visit visit)
{
    const TLhbRecord *recs = stock.LhbRecords();
    if (groups && (groups->Last(key) - groups->First(key)) * 16 < stock.LhbCount()) {
        for (const qint32 *p = groups->First(key), *end = groups->Last(key); p != end; ++p)
            visit(recs[*p]);
        return;
    }
    for (int i = 0, n = stock.LhbCount(); i < n; ++i)
        if (match(recs[i], key))
            visit(recs[i]);
}
