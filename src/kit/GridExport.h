#pragma once
// A grid's rows as text for the clipboard (tab-separated) and for files (CSV, UTF-8 with a byte-order
// mark or GBK). Which text a cell gives is the caller's choice: as stored, or as the grid draws it.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class TStringGrid;

// A cell's text for a row: (column, row) to text.
using TCellText = std::function<QString(int col, int row)>;

// The stored text of a cell, except a row-number placeholder (a single blank under 序号), which
// gives its row number: what a copy holds when it is pasted elsewhere.
QString StoredCellText(const TStringGrid &grid, int col, int row);
// The data rows a grid shows: none for the one empty row of an empty grid.
std::vector<int> GridDataRows(const TStringGrid &grid);

// One field of RFC 4180 CSV: quoted when it holds a comma, a quote or a line break.
QString CsvField(const QString &s);
// The rows as lines of tab-separated cells (tabs and line breaks inside a cell become blanks),
// each line ended by a line feed; the caption row first when header is set.
QString GridTabText(const TStringGrid &grid, const std::vector<int> &rows, bool header, const TCellText &cell);

enum class TCsvEncoding { Utf8Bom, Gbk };
// The caption row and the rows as CSV lines ended by CR LF, in the encoding.
QByteArray GridCsv(const TStringGrid &grid, const std::vector<int> &rows, TCsvEncoding encoding, const TCellText &cell);
