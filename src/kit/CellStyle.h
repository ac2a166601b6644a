#pragma once
// How a result grid shows a cell, decided from its column caption: colour, alignment and shown text.

#include <QString>

struct TRgb
{
    int r = 0, g = 0, b = 0;
    bool operator==(const TRgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

namespace GridColors {
constexpr TRgb Background{25, 25, 25};
constexpr TRgb Selected{0, 0, 102};
constexpr TRgb Header{221, 221, 0};
constexpr TRgb Code{0, 221, 221};
constexpr TRgb Name{221, 221, 0};
constexpr TRgb Rise{221, 0, 0};
constexpr TRgb Fall{0, 221, 221};
constexpr TRgb Neutral{221, 221, 221};
} // namespace GridColors

struct TCellLook
{
    QString text;     // the text as drawn (percent sign, row number)
    QString measured; // the text whose width sizes the column (before the row number replaces the blank)
    TRgb color;
    bool rightAligned = false;
    bool paintBackground = true;
};

// The unit amounts are drawn in; yuan draws them as they are stored.
enum class TAmountUnit { Yuan = 0, Wan = 1, Yi = 2 };

// An amount given in yuan, in the unit: two decimals and thousands separators ("12,345.68").
QString AmountText(double yuan, TAmountUnit unit);
// A caption as the header draws it in the unit: "(万)" becomes the unit's, an amount caption
// without one gets it ("买入额(亿)"); unchanged in yuan.
QString AmountCaption(const QString &caption, TAmountUnit unit);
// Yuan per stored unit of an amount column of the seat window (its caption holds 额): turnover
// (成交额) is stored in ten-thousands, the seats' amounts in yuan; 0 for a column that is no amount.
double AmountScale(const QString &caption);

// caption: the text of row 0 in the cell's column; row: the cell's row; header: a fixed cell;
// unit: the unit of amount columns (yuan draws the stored text).
TCellLook CellLook(const QString &caption, const QString &text, int row, bool header,
                   TAmountUnit unit = TAmountUnit::Yuan);
