/*
 * Fills a ten-column grid with one row per stock that has totals in the day window ending at
 * params.EndDate. Each row holds the newest bar's prices, volume and amount, the change from the
 * bar before, and the bought amount minus the sold amount. The rows are then sorted on that last
 * column.
 */
#include "NetBuying.h"

#include "data/BarCache.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "views/DailyList.h"

#include <vector>

void ShowGrid7(const TStock &stock, const TViewParams &params, TStringGrid &grid, TProgress progress)
{
    const int nCode = qMax(0, stock.CodeCount());
    const TStockTotals totals = TotalsByStock(stock, TDayWindow(params.EndDate, 0, params.Days), progress);

    grid.SetColCount(10);
    grid.SetRowText(0, QStringLiteral("序号,代码,名称,开盘价,收盘价,昨收价,涨跌幅,成交量,成交额,净买入额"));
    // The newest two bars of each listed stock: two bars read from the end of its file.
    const std::vector<QByteArray> &paths = stock.BarPaths();
    const std::vector<QString> &codes = stock.CodeTexts(), &names = stock.NameTexts();
    int row = 1;
    for (int j = 0; j < nCode; ++j) {
        if (totals.Listed(j)) {
            TDayBar c0, c1;
            TBarCache::Instance().NewestBars(paths[size_t(j)], c0, c1);
            grid.SetCell(0, row, QStringLiteral(" "));
            grid.SetCell(1, row, codes[size_t(j)]);
            grid.SetCell(2, row, names[size_t(j)]);
            grid.SetCell(3, row, Fmt2(c0.Open / 1000.0));
            grid.SetCell(4, row, Fmt2(c0.Close / 1000.0));
            // The previous close comes from the older bar c1, while the other price cells use the
            // newest bar c0.
            grid.SetCell(5, row, Fmt2(c1.Close / 1000.0));
            grid.SetCell(6, row, Fmt2(ChangePercent(c0, c1)));
            grid.SetCell(7, row, QString::number(c0.Volume));
            grid.SetCell(8, row, QString::number(c0.Amount / 10));
            grid.SetCell(9, row, Fmt2(totals.Bought[size_t(j)] - totals.Sold[size_t(j)]));
            ++row;
        }
        progress(0, nCode - 1, j);
    }
    SortGrid(grid, 9, 1, row - 1, true, true);
    // With no listed stock, the row count is left as it was.
    if (row > 1)
        grid.SetRowCount(row);
}
