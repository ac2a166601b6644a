/*
 * Builds what a chart of one stock shows. It reads the stock's bar file once, finds the bars of
 * the period, keeps them with up to ChartMarginBars on each side, and widens FirstDate and
 * LastDate to the dates of the bars kept. It then makes one pass over the records, keeping those
 * of the stock within those dates and collecting the chosen seat's own. After a stable sort by
 * date, it merges the kept records into one listing per day.
 */
#include "StockChart.h"

#include "data/BarSeries.h"
#include "data/Dates.h"
#include "data/Stock.h"

#include <algorithm>

TStockChart StockChart(const TStock &stock, const TViewParams &params, int cId, int yId)
{
    TStockChart chart;
    if (cId < 0 || cId >= stock.CodeCount())
        return chart;
    const QDate start = params.EndDate.addDays(-qint64(params.Days));
    const qint32 startYmd = DateToInt(start);
    const qint32 endYmd = DateToInt(params.EndDate);
    chart.FirstDate = startYmd;
    chart.LastDate = endYmd;

    TBarSeries bars;
    bars.Load(stock, cId);
    if (const qint64 n = bars.Count(); n > 0) {
        // The period's bars as the bar lookups see them: after the bar of the day before its start, up
        // to the bar of its end date.
        const qint32 dayBefore = DateToInt(start.addDays(-1));
        const qint64 before = bars.IndexOf(dayBefore, 0);
        // When the bar the lookup returns is dated after the day before the start, no bar precedes
        // the period, so the period begins at bar 0; otherwise it begins at the bar after the one
        // found.
        const qint64 first = bars.Bar(before).Date > dayBefore ? 0 : before + 1;
        qint64 last = bars.IndexOf(endYmd, 0);
        if (bars.Bar(last).Date > endYmd)
            last = -1;
        // For an empty period this keeps PeriodLast exactly one below PeriodFirst: with first 5
        // and last -1, last becomes 4, and the margin after it still counts from there.
        last = std::max(last, first - 1);
        const qint64 lo = std::max<qint64>(0, first - ChartMarginBars);
        const qint64 hi = std::min<qint64>(n - 1, last + ChartMarginBars);
        for (qint64 i = lo; i <= hi; ++i) {
            chart.Bars.push_back(bars.Bar(i));
            chart.FirstDate = std::min(chart.FirstDate, bars.Bar(i).Date);
            chart.LastDate = std::max(chart.LastDate, bars.Bar(i).Date);
        }
        chart.PeriodFirst = int(first - lo);
        chart.PeriodLast = int(last - lo);
    }

    const bool withSeat = yId >= 0 && yId < stock.YybCount();
    std::vector<TChartListing> records;
    const TLhbRecord *recs = stock.LhbRecords();
    for (int i = 0, n = stock.LhbCount(); i < n; ++i) {
        const TLhbRecord &r = recs[i];
        // The dates compared here are the widened ones, so records on the days of the margin bars
        // are kept as well.
        if (r.cId != cId || r.Date < chart.FirstDate || r.Date > chart.LastDate || !stock.ValidRecord(r)
            || !TDayWindow::IsValidYmd(r.Date))
            continue;
        records.push_back({r.Date, r.Buy - r.Sell, r.Buy, r.Sell});
        if (withSeat && r.yId == yId)
            chart.SeatTrades.push_back({r.Date, r.Buy, r.Sell});
    }
    // One listing per day: the records' amounts summed in file order.
    std::stable_sort(records.begin(), records.end(),
                     [](const TChartListing &a, const TChartListing &b) { return a.Date < b.Date; });
    // Because the sort is stable, the records of one day are still in file order here, and each
    // new date opens a listing that starts at zero.
    for (const TChartListing &r : records) {
        if (chart.Listings.empty() || chart.Listings.back().Date != r.Date)
            chart.Listings.push_back({r.Date, 0.0, 0.0, 0.0});
        chart.Listings.back().Net += r.Net;
        chart.Listings.back().Buy += r.Buy;
        chart.Listings.back().Sell += r.Sell;
    }
    return chart;
}
