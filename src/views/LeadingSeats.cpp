#include "LeadingSeats.h"

#include "data/BarSeries.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "text/Gbk.h"
#include "views/DailyList.h"
#include "views/FollowUps.h"
#include "views/RecordsOf.h"

#include <vector>

namespace {

// What the scan counts for a seat: kept small, as millions of records land on thousands of seats at random.
struct TSeatCount
{
    int Count = 0;   // listings (flavour 0), net buys (1) or net sells (2)
    qint32 Last = 0; // latest record date counted
};

struct TSeatSums
{
    double Buy = 0.0;
    double Sell = 0.0;
};

struct TStockTally
{
    int Count = 0;
    int Buys = 0;
    int Sells = 0;
    qint32 Last = 0;
};

const QString &Blank()
{
    static const QString blank = QStringLiteral(" ");
    return blank;
}

} // namespace

void ShowGrid2(const TStock &stock, const TViewParams &params, int flavour, TStringGrid &grid, TProgress progress)
{
    if (flavour < 0 || flavour > 2)
        return;
    const int nYyb = stock.YybCount();
    const int nLhb = stock.LhbCount();
    std::vector<TSeatCount> tally(size_t(qMax(0, nYyb)));
    std::vector<TSeatSums> sums;           // flavour 0
    std::vector<int> successes;            // flavours 1 and 2
    const TDayWindow window(params.EndDate, 0, params.Days);
    const TLhbRecord *recs = stock.LhbRecords();

    if (flavour == 0) {
        sums.resize(tally.size());
        for (int i = 0; i < nLhb; ++i) {
            const TLhbRecord &r = recs[i];
            if (stock.ValidRecord(r) && window.Contains(r.Date)) {
                TSeatCount &t = tally[size_t(r.yId)];
                ++t.Count;
                t.Last = qMax(t.Last, r.Date);
                TSeatSums &m = sums[size_t(r.yId)];
                m.Buy += r.Buy;
                m.Sell += r.Sell;
            }
            progress(0, nLhb - 1, i);
        }
    } else {
        // The net buys (or net sells) of the window are counted in the scan and their follow-up tests
        // queued; the tests then run stock by stock. The gauge covers the scan, the tests and the rows.
        progress.Stretch(0, 250);
        TFollowUpTests tests(stock);
        for (int i = 0; i < nLhb; ++i) {
            const TLhbRecord &r = recs[i];
            if (stock.ValidRecord(r) && window.Contains(r.Date) && (flavour == 1 ? r.Buy > r.Sell : r.Sell > r.Buy)) {
                TSeatCount &t = tally[size_t(r.yId)];
                ++t.Count;
                t.Last = qMax(t.Last, r.Date);
                tests.Add(r, flavour == 1);
            }
            progress(0, nLhb - 1, i);
        }
        progress.Stretch(250, 950);
        std::vector<int> buys(tally.size(), 0), sells(tally.size(), 0);
        tests.Run(buys, sells, progress);
        successes = flavour == 1 ? std::move(buys) : std::move(sells);
        progress.Stretch(950, TProgress::Whole);
    }

    static const char *const headers[] = {
        "序号,席位名称,上榜次数,买入额,卖出额,最后上榜日期",
        "序号,席位名称,买入次数,买入成功次数,买入成功率,最后上榜日期",
        "序号,席位名称,卖出次数,卖出成功次数,卖出成功率,最后上榜日期",
    };
    grid.SetColCount(6);
    grid.SetRowText(0, QString::fromUtf8(headers[flavour]));
    const std::vector<QString> &names = stock.YybNames();
    int row = 1;
    for (int j = 0; j < nYyb; ++j) {
        const TSeatCount &t = tally[size_t(j)];
        if (t.Count > 0) {
            grid.SetCell(0, row, Blank());
            grid.SetCell(1, row, StripText(names[size_t(j)]));
            grid.SetCell(2, row, QString::number(t.Count));
            if (flavour == 0) {
                grid.SetCell(3, row, Fmt2(sums[size_t(j)].Buy));
                grid.SetCell(4, row, Fmt2(sums[size_t(j)].Sell));
            } else {
                const int won = successes[size_t(j)];
                grid.SetCell(3, row, QString::number(won));
                grid.SetCell(4, row, Fmt2(double(qint64(won) * 100) / t.Count));
            }
            grid.SetCell(5, row, FormatYmd(t.Last));
            ++row;
        }
        progress(0, nYyb - 1, j);
    }
    SortGrid(grid, flavour == 0 ? 2 : 4, 1, row - 1, true, true);
    if (row > 1)
        grid.SetRowCount(row);
}

void ShowGrid21(const TStock &stock, const TViewParams &params, int yId, int cDay, TStringGrid &grid)
{
    if (yId < 0 || yId >= stock.YybCount())
        return;
    const int nCode = stock.CodeCount();
    std::vector<TStockTally> tally(size_t(qMax(0, nCode)));
    const TDayWindow window(params.EndDate, 0, cDay);
    ForEachRecordOf(stock, stock.RecordsBySeat(), yId, [](const TLhbRecord &r, int key) { return r.yId == key; },
                    [&](const TLhbRecord &r) {
                        if (!stock.ValidRecord(r) || !window.Contains(r.Date))
                            return;
                        TStockTally &t = tally[size_t(r.cId)];
                        ++t.Count;
                        // Equal amounts count as a sell here, unlike the ranking, where they are neither.
                        if (r.Buy > r.Sell)
                            ++t.Buys;
                        else
                            ++t.Sells;
                        t.Last = qMax(t.Last, r.Date);
                    });
    grid.SetColCount(7);
    grid.SetRowText(0, QStringLiteral("序号,名称,代码,上榜次数,买入次数,卖出次数,最后上榜日期"));
    int row = 1;
    for (int j = 0; j < nCode; ++j) {
        const TStockTally &t = tally[size_t(j)];
        if (t.Count > 0) {
            grid.SetCell(0, row, Blank());
            grid.SetCell(1, row, stock.NameText(j));
            grid.SetCell(2, row, stock.CodeText(j));
            grid.SetCell(3, row, QString::number(t.Count));
            grid.SetCell(4, row, QString::number(t.Buys));
            grid.SetCell(5, row, QString::number(t.Sells));
            grid.SetCell(6, row, FormatYmd(t.Last));
            ++row;
        }
    }
    SortGrid(grid, 3, 1, row - 1, true, true);
    if (row > 1)
        grid.SetRowCount(row);
}

void ShowGrid211(const TStock &stock, const TViewParams &params, int cId, int yId, int cDay, TStringGrid &grid)
{
    if (cId < 0 || yId < 0 || cId >= stock.CodeCount() || yId >= stock.YybCount())
        return;
    grid.SetColCount(6);
    grid.SetRowText(0, QStringLiteral("日期,当日成交额,买入额,卖出额,介入比例,异动方向"));
    const TDayWindow window(params.EndDate, 0, cDay);
    // The seat's records or the stock's, whichever are fewer.
    const TRecordGroups *bySeat = stock.RecordsBySeat(), *byStock = stock.RecordsByStock();
    const bool seatFewer = !byStock || (bySeat && bySeat->Last(yId) - bySeat->First(yId) <= byStock->Last(cId) - byStock->First(cId));
    // Every row is of the same stock: its bar file is read once, at the first row.
    TBarSeries bars;
    bool barsLoaded = false;
    int row = 1;
    ForEachRecordOf(stock, seatFewer ? bySeat : byStock, seatFewer ? yId : cId,
                    [seatFewer](const TLhbRecord &r, int key) { return (seatFewer ? r.yId : r.cId) == key; },
                    [&](const TLhbRecord &r) {
        if (r.cId != cId || r.yId != yId || !stock.ValidRecord(r) || !window.Contains(r.Date))
            return;
        if (!barsLoaded) {
            bars.Load(stock, cId);
            barsLoaded = true;
        }
        const double turnover = bars.At(r.Date, 0).Amount * 1000.0; // thousands of yuan to yuan
        grid.SetCell(0, row, FormatYmd(r.Date));
        grid.SetCell(1, row, QString::number(qint64(turnover / 10000.0)));
        grid.SetCell(2, row, Fmt2(r.Buy));
        grid.SetCell(3, row, Fmt2(r.Sell));
        grid.SetCell(4, row, turnover > 0 ? Fmt2((r.Buy + r.Sell) * 100.0 / turnover) : QStringLiteral("0"));
        grid.SetCell(5, row, r.Buy > r.Sell ? QStringLiteral("买入") : QStringLiteral("卖出"));
        ++row;
    });
    SortGrid(grid, 0, 1, row - 1, false, true);
    if (row > 1)
        grid.SetRowCount(row);
}
