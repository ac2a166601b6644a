/*
 * Keeps a grid of texts as ragged rows that exist apart from the row and column counts. Cell
 * answers any position, returning a shared empty text where nothing is stored. SortGrid first
 * computes one key per row, then quicksorts: each exchange moves the grid rows through SwapRows
 * and the keys in step. SwapRows turns empty cells of exchanged rows into single blanks, and the
 * keys copy that rule, so they keep describing their rows.
 */
#include "Grid.h"

#include "data/Dates.h"
#include "text/Gbk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// A function-local static, so Cell can return a reference for positions that hold nothing.
static const QString &EmptyText()
{
    static const QString empty;
    return empty;
}

const QString &TStringGrid::Cell(int col, int row) const
{
    if (row < 0 || col < 0 || row >= int(m_rows.size()))
        return EmptyText();
    const std::vector<QString> &r = m_rows[size_t(row)];
    return col < int(r.size()) ? r[size_t(col)] : EmptyText();
}

std::vector<QString> &TStringGrid::RowCells(int row)
{
    // Rows grow on demand and are never shrunk here; ClearRow empties a row but keeps its slot.
    if (row >= int(m_rows.size()))
        m_rows.resize(size_t(row) + 1);
    return m_rows[size_t(row)];
}

void TStringGrid::SetCell(int col, int row, const QString &text)
{
    if (row < 0 || col < 0)
        return;
    std::vector<QString> &r = RowCells(row);
    if (col >= int(r.size())) {
        // Writing an empty text past the end of a row would add nothing, so the row is left as
        // short as it is.
        if (text.isEmpty())
            return;
        r.resize(size_t(col) + 1);
    }
    r[size_t(col)] = text;
}

void TStringGrid::ClearRow(int row)
{
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[size_t(row)].clear();
}

void TStringGrid::SetRowText(int row, const QString &commaText)
{
    ClearRow(row);
    const QStringList items = SplitCommaText(commaText);
    // Items beyond the column count are dropped, and columns without an item stay empty after
    // ClearRow.
    for (int c = 0; c < items.size() && c < m_colCount; ++c)
        SetCell(c, row, items.at(c));
}

QString TStringGrid::RowText(int row) const
{
    QStringList items;
    for (int c = 0; c < m_colCount; ++c) {
        const QString &t = Cell(c, row);
        // Empty texts, commas, quotes and any space or control character force quotes, with inner
        // quotes doubled: a"b becomes "a""b" and an empty cell becomes "".
        const bool quote = t.isEmpty() || t.contains(u',') || t.contains(u'"')
            || std::any_of(t.begin(), t.end(), [](QChar ch) { return ch.unicode() <= 32; });
        items.append(quote ? u'"' + QString(t).replace(u'"', QStringLiteral("\"\"")) + u'"' : t);
    }
    return items.join(u',');
}

void TStringGrid::SwapRows(int a, int b)
{
    // The rows vector is extended to reach both rows, so swapping with a row never written still
    // works.
    const int need = qMax(a, b);
    if (need >= int(m_rows.size()))
        m_rows.resize(size_t(need) + 1);
    std::vector<QString> &ra = m_rows[size_t(a)];
    std::vector<QString> &rb = m_rows[size_t(b)];
    ra.swap(rb);
    // Exchanged rows are rewritten cell by cell over the columns: an empty cell comes back as one blank.
    for (std::vector<QString> *r : {&ra, &rb}) {
        if (int(r->size()) < m_colCount)
            r->resize(size_t(m_colCount));
        for (int c = 0; c < m_colCount; ++c)
            if ((*r)[size_t(c)].isEmpty())
                (*r)[size_t(c)] = QStringLiteral(" ");
    }
}

void TStringGrid::MoveRows(int first, const std::vector<int> &order)
{
    if (order.empty() || first < 0)
        return;
    // need covers both the target range first..first+n-1 and every source row.
    int need = first + int(order.size()) - 1;
    for (int r : order)
        need = qMax(need, r);
    if (need >= int(m_rows.size()))
        m_rows.resize(size_t(need) + 1);
    // The source rows are copied out first, so a source that is also a target is read before it is
    // overwritten: first 1 with order {3, 1} gives row 1 the old row 3 and row 2 the old row 1.
    std::vector<std::vector<QString>> moved;
    moved.reserve(order.size());
    for (int r : order)
        moved.push_back(m_rows[size_t(r)]);
    for (size_t i = 0; i < moved.size(); ++i)
        m_rows[size_t(first) + i] = std::move(moved[i]);
}

void TStringGrid::SetDefaultColWidth(int w)
{
    m_defaultColWidth = w;
    // Every column width is reset to the new default, dropping widths set one by one.
    m_colWidths.assign(size_t(m_colCount), w);
}

void TStringGrid::SetColWidth(int col, int w)
{
    if (col >= 0 && col < int(m_colWidths.size()))
        m_colWidths[size_t(col)] = w;
}

int TStringGrid::ColumnOf(const QString &caption) const
{
    for (int c = 0; c < m_colCount; ++c)
        if (Cell(c, 0).compare(caption, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void ClearGrid(TStringGrid &grid, int colCount, int fromRow)
{
    // fromRow below 0 is treated as 0; only cell texts are erased, and column widths are reset
    // only when a column count is given.
    for (int r = qMax(0, fromRow); r < grid.RowCount(); ++r)
        grid.ClearRow(r);
    if (colCount > 0) {
        grid.SetColCount(colCount);
        grid.SetDefaultColWidth(20);
    }
    // The row count always returns to the fixed row plus one empty data row, here 2.
    grid.SetRowCount(grid.FixedRows() + 1);
}

double GridNumber(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // Infinities and NaN also map to 0, so they sort with the non-numbers.
    return ok && std::isfinite(d) ? d : 0.0;
}

namespace {

// Sort keys of the rows being sorted, exchanged with their rows. A key is converted once instead of at
// every comparison; the order is the same, since a key changes only when an empty cell becomes a blank.
struct TSortKeys
{
    bool numeric;
    // The first sorted row: every key sits at index row - lo.
    int lo;
    std::vector<double> num;
    std::vector<QByteArray> text;

    int Compare(int a, int b) const // <0, 0, >0 for the keys of rows a and b
    {
        if (numeric) {
            const double x = num[size_t(a - lo)], y = num[size_t(b - lo)];
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const QByteArray &x = text[size_t(a - lo)], &y = text[size_t(b - lo)];
        // Bytes are compared as unsigned up to the shorter length; on a tie the shorter key sorts
        // first, so "AB" comes before "ABC".
        const int c = std::memcmp(x.constData(), y.constData(), size_t(qMin(x.size(), y.size())));
        if (c != 0)
            return c;
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    int ComparePivot(int a, double pNum, const QByteArray &pText) const
    {
        if (numeric) {
            const double x = num[size_t(a - lo)];
            return x < pNum ? -1 : x > pNum ? 1 : 0;
        }
        const QByteArray &x = text[size_t(a - lo)];
        const int c = std::memcmp(x.constData(), pText.constData(), size_t(qMin(x.size(), pText.size())));
        if (c != 0)
            return c;
        return x.size() < pText.size() ? -1 : x.size() > pText.size() ? 1 : 0;
    }
    void Swap(int a, int b)
    {
        if (numeric) {
            std::swap(num[size_t(a - lo)], num[size_t(b - lo)]);
        } else {
            std::swap(text[size_t(a - lo)], text[size_t(b - lo)]);
            // SwapRows writes a blank into an empty cell of each exchanged row, so an empty key
            // becomes a blank too and still matches its row.
            for (int r : {a, b})
                if (text[size_t(r - lo)].isEmpty())
                    text[size_t(r - lo)] = QByteArray(" ");
        }
    }
};

void QuickSort(TStringGrid &grid, TSortKeys &keys, int lo, int hi, bool descending)
{
    if (lo >= hi)
        return;
    int i = lo, j = hi;
    const int m = lo + (hi - lo) / 2;
    // The pivot key is a copy: it stays as it is while rows move.
    const double pNum = keys.numeric ? keys.num[size_t(m - keys.lo)] : 0.0;
    const QByteArray pText = keys.numeric ? QByteArray() : keys.text[size_t(m - keys.lo)];
    // Multiplying each comparison by -1 reverses the order for a descending sort without another
    // comparison function.
    const int dir = descending ? -1 : 1;
    while (i < j) {
        // Both scans stop at the pivot's key or at a key on the wrong side, so i and j meet within
        // lo..hi.
        while (dir * keys.ComparePivot(i, pNum, pText) < 0)
            ++i;
        while (dir * keys.ComparePivot(j, pNum, pText) > 0)
            --j;
        // When i equals j, the row is swapped with itself, which through SwapRows still turns its
        // empty cells into blanks.
        if (i <= j) {
            grid.SwapRows(i, j);
            keys.Swap(i, j);
            ++i;
            --j;
        }
    }
    // Both parts are sorted recursively; after the loop, rows lo..j and i..hi hold keys on each
    // side of the pivot.
    if (i < hi)
        QuickSort(grid, keys, i, hi, descending);
    if (j > lo)
        QuickSort(grid, keys, lo, j, descending);
}

} // namespace

void SortGrid(TStringGrid &grid, int col, int lo, int hi, bool numeric, bool descending)
{
    // Fewer than two rows, or a negative start, need no sorting.
    if (lo >= hi || lo < 0)
        return;
    TSortKeys keys{numeric, lo, {}, {}};
    const size_t n = size_t(hi - lo + 1);
    if (numeric) {
        keys.num.resize(n);
        for (int r = lo; r <= hi; ++r)
            keys.num[size_t(r - lo)] = GridNumber(grid.Cell(col, r));
    } else {
        keys.text.resize(n);
        for (int r = lo; r <= hi; ++r)
            keys.text[size_t(r - lo)] = ToGbk(grid.Cell(col, r));
    }
    QuickSort(grid, keys, lo, hi, descending);
}
