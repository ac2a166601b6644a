#pragma once
// The order a grid's rows take when the user sorts by a column: numbers by value, codes, dates and
// other texts as texts, Chinese by pinyin. The views' own order (SortGrid) is not this.

#include <vector>

class TStringGrid;

// A column sorts as numbers when it holds at least one number, every filled cell is one and its
// caption names no code (codes are texts, "000001" before "600000").
bool NumericColumn(const TStringGrid &grid, int col);
// The data rows (1 to RowCount - 1) in the column's order, reversed when descending; empty cells go
// last either way and rows with equal keys keep their order.
std::vector<int> SortedRows(const TStringGrid &grid, int col, bool descending);
