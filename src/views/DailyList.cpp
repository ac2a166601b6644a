/*
 * Holds the daily-list views and the helpers they share. Fmt2 formats an amount with two decimals
 * by exact integer arithmetic. TotalsByStock sums each stock's valid in-window buys and sells.
 * ShowGrid1 gives a row per stock that has totals, with its newest bar and change, and ShowGrid11
 * splits one stock's seats into a buy grid and a sell grid. Each view writes a header row, fills
 * rows from 1, sorts the filled rows by one column and sets the row count only when a row was
 * written.
 */
#include "DailyList.h"

#include "data/BarCache.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "views/RecordsOf.h"

#include <cmath>
#include <vector>

QString Fmt2(double v)
{
    // The text "%.2f" gives: the exact value rounded to hundredths, a tie away from zero. Below 10^15 the
    // double is m x 2^e exactly, and 100 x m x 2^e is worked out in integers.
    const double magnitude = std::fabs(v);
    if (!(magnitude < 1e15)) { // infinities, NaN and the largest amounts
        QString s = QString::number(v, 'f', 2);
        return s == u"-0.00" ? QStringLiteral("0.00") : s;
    }
    int e = 0;
    const double fraction = std::frexp(magnitude, &e); // magnitude = fraction x 2^e, 0.5 <= fraction < 1
    // With 0.5 <= fraction < 1, scaling by 2^53 gives an exact integer 2^52 <= m < 2^53, so 100 x
    // m stays below 2^60.
    const quint64 m = quint64(std::ldexp(fraction, 53));
    e -= 53;
    quint64 hundredths = 0;
    const quint64 scaled = m * 100; // below 2^60
    if (e >= 0) {
        hundredths = scaled << e; // below 10^17
    } else if (e > -64) {
        hundredths = scaled >> -e;
        const quint64 rest = scaled & ((quint64(1) << -e) - 1);
        if (rest >= (quint64(1) << (-e - 1)))
            ++hundredths;
    } // else below 2^-11: 0.00
    // Room for at most 17 digits, the point and a sign, written backwards from the end.
    char text[24];
    char *p = text + sizeof text;
    quint64 q = hundredths;
    for (int i = 0; i < 2; ++i, q /= 10)
        *--p = char('0' + q % 10);
    *--p = '.';
    // The integer part is written even when it is zero, so five hundredths shows as 0.05.
    do {
        *--p = char('0' + q % 10);
        q /= 10;
    } while (q > 0);
    if (v < 0 && hundredths > 0) // a negative amount that rounds to zero is shown as 0.00
        *--p = '-';
    return QString::fromLatin1(p, text + sizeof text - p);
}

TStockTotals TotalsByStock(const TStock &stock, const TDayWindow &window, TProgress &progress)
{
    const int nCode = qMax(0, stock.CodeCount());
    const int nLhb = stock.LhbCount();
    TStockTotals t{std::vector<double>(size_t(nCode), 0.0), std::vector<double>(size_t(nCode), 0.0)};
    const TLhbRecord *recs = stock.LhbRecords();
    for (int i = 0; i < nLhb; ++i) {
        const TLhbRecord &r = recs[i];
        if (stock.ValidRecord(r) && window.Contains(r.Date)) {
            t.Bought[size_t(r.cId)] += r.Buy;
            t.Sold[size_t(r.cId)] += r.Sell;
        }
        progress(0, nLhb - 1, i);
    }
    return t;
}

double ChangePercent(const TDayBar &newest, const TDayBar &previous)
{
    // A missing or non-positive close on either bar gives 0 instead of a division by zero or a
    // change of the wrong sign.
    if (newest.Close <= 0 || previous.Close <= 0)
        return 0.0;
    // e.g. closes of 10500 and 10000 give 500 / 10000 x 100 = 5.
    return double(newest.Close - previous.Close) / previous.Close * 100.0;
}

void ShowGrid1(const TStock &stock, const TViewParams &params, TStringGrid &grid, TProgress progress)
{
    const int nCode = stock.CodeCount();
    const TStockTotals totals = TotalsByStock(stock, TDayWindow(params.EndDate, 0, params.Days), progress);

    grid.SetColCount(10);
    grid.SetRowText(0, QStringLiteral("序号,日期,代码,名称,收盘价,涨跌幅,成交量,成交额,席位总买额,席位总卖额"));
    // The newest two bars of each listed stock: two bars read from the end of its file.
    const std::vector<QByteArray> &paths = stock.BarPaths();
    const std::vector<QString> &codes = stock.CodeTexts(), &names = stock.NameTexts();
    int row = 1;
    for (int j = 0; j < nCode; ++j) {
        // Only stocks that totals.Listed accepts get a row, so the bar cache is read for those
        // alone.
        if (totals.Listed(j)) {
            TDayBar c0, c1;
            TBarCache::Instance().NewestBars(paths[size_t(j)], c0, c1);
            grid.SetCell(0, row, QStringLiteral(" "));
            grid.SetCell(1, row, FormatYmd(c0.Date));
            grid.SetCell(2, row, codes[size_t(j)]);
            grid.SetCell(3, row, names[size_t(j)]);
            grid.SetCell(4, row, Fmt2(c0.Close / 1000.0));
            grid.SetCell(5, row, Fmt2(ChangePercent(c0, c1)));
            grid.SetCell(6, row, QString::number(c0.Volume));
            // Integer division by 10 drops the last digit of Amount.
            grid.SetCell(7, row, QString::number(c0.Amount / 10));
            grid.SetCell(8, row, Fmt2(totals.Bought[size_t(j)]));
            grid.SetCell(9, row, Fmt2(totals.Sold[size_t(j)]));
            ++row;
        }
        progress(0, nCode - 1, j);
    }
    SortGrid(grid, 5, 1, row - 1, true, true);
    if (row > 1)
        grid.SetRowCount(row);
}

void ShowGrid11(const TStock &stock, const TViewParams &params, int cId, TStringGrid &top, TStringGrid &bottom)
{
    // A negative cId means no stock is chosen, and both grids are left as they were.
    if (cId < 0)
        return;
    const int nYyb = stock.YybCount();
    std::vector<double> bought(size_t(qMax(0, nYyb)), 0.0), sold(size_t(qMax(0, nYyb)), 0.0);
    const TDayWindow window(params.EndDate, 0, params.Days);
    // Only this stock's records are visited, through the by-stock order and the key test r.cId ==
    // key; validity and the window are checked inside.
    ForEachRecordOf(stock, stock.RecordsByStock(), cId, [](const TLhbRecord &r, int key) { return r.cId == key; },
                    [&](const TLhbRecord &r) {
                        if (stock.ValidRecord(r) && window.Contains(r.Date)) {
                            bought[size_t(r.yId)] += r.Buy;
                            sold[size_t(r.yId)] += r.Sell;
                        }
                    });
    top.SetColCount(3);
    top.SetRowText(0, QStringLiteral("序号,席位名称,买入额"));
    bottom.SetColCount(3);
    bottom.SetRowText(0, QStringLiteral("序号,席位名称,卖出额"));
    int rt = 1, rb = 1;
    for (int j = 0; j < nYyb; ++j) {
        // A seat appears in the buy grid, the sell grid or both, by which of its sums is positive.
        if (bought[size_t(j)] > 0) {
            top.SetCell(0, rt, QStringLiteral(" "));
            top.SetCell(1, rt, stock.YybName(j));
            top.SetCell(2, rt, Fmt2(bought[size_t(j)]));
            ++rt;
        }
        if (sold[size_t(j)] > 0) {
            bottom.SetCell(0, rb, QStringLiteral(" "));
            bottom.SetCell(1, rb, stock.YybName(j));
            bottom.SetCell(2, rb, Fmt2(sold[size_t(j)]));
            ++rb;
        }
    }
    SortGrid(top, 2, 1, rt - 1, true, true);
    SortGrid(bottom, 2, 1, rb - 1, true, true);
    if (rt > 1)
        top.SetRowCount(rt);
    if (rb > 1)
        bottom.SetRowCount(rb);
}
