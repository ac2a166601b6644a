#pragma once
// The row parsers of the kinds of export, used by ParseExport.

#include "import/RowFields.h"

void ParseTopInst(TRowFields &f, TImportInput &in);
void ParseTopList(TRowFields &f, TImportInput &in);
void ParseDaily(TRowFields &f, TImportInput &in);
void ParseStockBasic(TRowFields &f, TImportInput &in);
void ParseDailyBasic(TRowFields &f, TImportInput &in);
void ParseHolderTrade(TRowFields &f, TImportInput &in);
void ParseYybDetail(TRowFields &f, TImportInput &in);
// fileCode: the code the file's name gives, for an export without a code column (empty when it has one).
void ParseZhAHist(TRowFields &f, TImportInput &in, const QString &fileCode);
void ParseHoldManagement(TRowFields &f, TImportInput &in);

// The columns of a seat's row in a listing.
struct TSeatColumns
{
    int Date, Code, Seat, Buy, Sell, Reason;
};
// Reads the fields every seat row has: its date, stock, seat name (not empty), amounts (missing: not
// disclosed; never negative) and reason; false (the row marked bad) when one is wrong.
bool ReadSeatRow(TRowFields &f, const TSeatColumns &cols, TSeatRow &r);

// The columns of a bar: open, high, low, close (yuan), volume (lots) and turnover.
struct TBarColumns
{
    int Prices[4];
    int Lots, Amount;
    double AmountToThousands; // 1 for thousands of yuan, 0.001 for yuan
};
// The rows of a bar export: the code from codeCol, or fileCode when the export has no such column (-1).
void ParseBarRows(TRowFields &f, TImportInput &in, int codeCol, int dateCol, const TBarColumns &cols,
                  const QString &fileCode);
// Reads a row's bar; false (the row marked bad) when a value is missing, negative or does not fit its
// 32-bit field.
bool ReadImportBar(TRowFields &f, qint32 date, const TBarColumns &cols, TDayBar &bar);
// A number of shares, rounded to whole shares; false when it is beyond any real count.
bool ShareCount(TRowFields &f, int col, double v, qint64 &out);
