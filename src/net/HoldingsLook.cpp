/*
 * Derives a holdings grid cell's look from words in its column caption: header cells keep only the
 * header colour; others get the selected or normal background, a colour by column or by the
 * value's sign, a rewritten text for rank, percentage and amount columns, and right alignment when
 * the caption holds one of the numeric characters.
 */
#include "HoldingsLook.h"

#include "kit/Grid.h"

#include <cstdio>

static bool Has(const QString &s, const char16_t *word)
{
    return s.contains(QStringView(word));
}

THoldingsLook HoldingsCellLook(const QString &caption, const QString &text, int row, bool header, bool selected,
                               TAmountUnit unit)
{
    THoldingsLook look;
    look.text = text;
    if (header) {
        look.paintBackground = false;
        look.color = GridColors::Header;
        return look;
    }
    look.background = selected ? GridColors::Selected : GridColors::Background;

    look.color = GridColors::Neutral;
    // The first match wins: a caption holding both 代码 and 名称 takes the code colour.
    if (Has(caption, u"代码"))
        look.color = GridColors::Code;
    else if (Has(caption, u"名称"))
        look.color = GridColors::Name;
    // Only these columns are coloured by sign; a zero keeps the colour chosen above.
    if (Has(caption, u"变动股数") || Has(caption, u"变动金额") || Has(caption, u"涨跌幅")) {
        const double v = GridNumber(text);
        if (v > 0)
            look.color = GridColors::Rise;
        else if (v < 0)
            look.color = GridColors::Fall;
    }

    if (!text.isEmpty()) {
        if (Has(caption, u"序号") || Has(caption, u"排名")) {
            // Rank columns show the row number, whatever the cell's text.
            look.text = QString::number(row);
        } else if (Has(caption, u"幅")) {
            // Any caption with 幅 gets the percent sign before the amount rules are tried.
            look.text = text + u'%';
        } else if (unit != TAmountUnit::Yuan && Has(caption, u"金额(万)")) {
            // The change list's amounts come in ten-thousands, the rankings' in yuan.
            const double scale = Has(caption, u"股份金额(万)") ? 1 : 1e4;
            // A 变动金额(万) text of 3.5 becomes 35000 before AmountText formats it.
            look.text = AmountText(GridNumber(text) * scale, unit);
        } else if (Has(caption, u"股份金额(万)")) {
            char buf[400];
            // In yuan, a 股份金额(万) text of 123456 shows as 12.35.
            std::snprintf(buf, sizeof buf, "%.2f", GridNumber(text) / 10000.0);
            look.text = QString::fromLatin1(buf);
        }
    }

    for (const char16_t *w : {u"数", u"价", u"额", u"例", u"幅"})
        if (Has(caption, w))
            look.rightAligned = true;
    return look;
}
