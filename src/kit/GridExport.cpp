/*
 * Turns chosen grid rows into clipboard text or CSV bytes. Each formatter reads the captions of
 * row 0 straight from the grid and asks the TCellText callback only for data cells, so the caller
 * decides between stored and shown texts.
 */
#include "GridExport.h"

#include "kit/Grid.h"
#include "text/Gbk.h"

#include <QStringList>

QString StoredCellText(const TStringGrid &grid, int col, int row)
{
    const QString &t = grid.Cell(col, row);
    // Only a cell holding exactly one space, in a 序号 column, becomes its row number: row 7 gives
    // "7", and an empty cell stays empty.
    if (row > 0 && t == u" " && grid.Cell(col, 0).contains(QStringLiteral("序号")))
        return QString::number(row);
    return t;
}

std::vector<int> GridDataRows(const TStringGrid &grid)
{
    std::vector<int> rows;
    for (int r = 1; r < grid.RowCount(); ++r)
        rows.push_back(r);
    // A single data row with every cell empty is the placeholder of an empty grid and gives no
    // rows; two empty rows are kept.
    if (rows.size() == 1) {
        bool empty = true;
        for (int c = 0; c < grid.ColCount() && empty; ++c)
            empty = grid.Cell(c, 1).isEmpty();
        if (empty)
            rows.clear();
    }
    return rows;
}

QString CsvField(const QString &s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    // Quotes are doubled inside the quoted field: a"b gives "a""b".
    return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

namespace {

QStringList Line(const TStringGrid &grid, int row, const TCellText &cell)
{
    QStringList cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells.append(row == 0 ? grid.Cell(c, 0) : cell(c, row));
    return cells;
}

} // namespace

QString GridTabText(const TStringGrid &grid, const std::vector<int> &rows, bool header, const TCellText &cell)
{
    QString out;
    auto add = [&](int row) {
        QStringList cells = Line(grid, row, cell);
        for (QString &c : cells)
            c.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
        out += cells.join(u'\t') + u'\n';
    };
    if (header)
        add(0);
    for (int r : rows)
        add(r);
    return out;
}

QByteArray GridCsv(const TStringGrid &grid, const std::vector<int> &rows, TCsvEncoding encoding, const TCellText &cell)
{
    QString text;
    // Row 0 goes first, so the caption row is written even when rows is empty.
    std::vector<int> all{0};
    all.insert(all.end(), rows.begin(), rows.end());
    for (int r : all) {
        QStringList cells = Line(grid, r, cell);
        for (QString &c : cells)
            c = CsvField(c);
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    if (encoding == TCsvEncoding::Gbk)
        return ToGbk(text);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
