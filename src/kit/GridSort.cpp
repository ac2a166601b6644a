/*
 * Decides how a column compares and returns the data rows in that order for SortBy to apply. Blank
 * cells are split off to the end first. The filled rows are then stably sorted by numeric value or
 * by a Chinese-locale collation key.
 */
#include "GridSort.h"

#include "kit/Grid.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

bool Blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

bool Number(const QString &s, double &v)
{
    bool ok = false;
    v = s.trimmed().toDouble(&ok);
    // Infinite and not-a-number results do not count as numbers.
    return ok && std::isfinite(v);
}

} // namespace

bool NumericColumn(const TStringGrid &grid, int col)
{
    // A 代码 caption keeps the column as text, whatever its cells hold.
    if (grid.Cell(col, 0).contains(QStringLiteral("代码")))
        return false;
    bool any = false;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const QString &t = grid.Cell(col, r);
        double v = 0;
        if (Blank(t))
            continue;
        if (!Number(t, v))
            return false;
        any = true;
    }
    return any;
}

std::vector<int> SortedRows(const TStringGrid &grid, int col, bool descending)
{
    std::vector<int> rows;
    for (int r = 1; r < grid.RowCount(); ++r)
        rows.push_back(r);
    // Filled rows keep their order ahead of the blanks, which stay unsorted at the end in either
    // direction.
    const auto filled = std::stable_partition(rows.begin(), rows.end(), [&](int r) { return !Blank(grid.Cell(col, r)); });
    if (NumericColumn(grid, col)) {
        // Keys are indexed by grid row number, and slot 0 is unused.
        std::vector<double> key(size_t(grid.RowCount()), 0.0);
        for (auto it = rows.begin(); it != filled; ++it)
            Number(grid.Cell(col, *it), key[size_t(*it)]);
        std::stable_sort(rows.begin(), filled, [&](int a, int b) {
            return descending ? key[size_t(a)] > key[size_t(b)] : key[size_t(a)] < key[size_t(b)];
        });
    } else {
        // ICU's Chinese collation puts Han characters in pinyin order; Latin letters and digits sort
        // as usual around them.
        QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(grid.RowCount()));
        // Starting at row 0 keeps each key at the index of its row.
        for (int r = 0; r < grid.RowCount(); ++r)
            keys.push_back(collator.sortKey(grid.Cell(col, r)));
        std::stable_sort(rows.begin(), filled, [&](int a, int b) {
            const int c = keys[size_t(a)].compare(keys[size_t(b)]);
            return descending ? c > 0 : c < 0;
        });
    }
    return rows;
}
