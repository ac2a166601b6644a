/*
 * Decides how a grid cell looks purely from substrings of its column caption and its text.
 * AmountScale turns a stored amount into yuan, and AmountText writes that yuan value in the chosen
 * unit.
 */
#include "CellStyle.h"

#include "kit/Grid.h"

#include <cmath>

static bool Has(const QString &s, const char16_t *word)
{
    return s.contains(QStringView(word));
}

// Example: 1234567890 yuan in Wan is 123456.789, formatted "123456.79"; commas go in every three
// digits left of the point, giving "123,456.79".
QString AmountText(double yuan, TAmountUnit unit)
{
    const double v = unit == TAmountUnit::Yi ? yuan / 1e8 : unit == TAmountUnit::Wan ? yuan / 1e4 : yuan;
    QString digits = QString::number(std::abs(v), 'f', 2);
    // A small negative that rounds to "0.00", such as -0.004, is drawn without a minus sign.
    const bool negative = v < 0 && digits != QLatin1String("0.00");
    for (qsizetype at = digits.indexOf(u'.') - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? u'-' + digits : digits;
}

QString AmountCaption(const QString &caption, TAmountUnit unit)
{
    if (unit == TAmountUnit::Yuan)
        return caption;
    const QString suffix = unit == TAmountUnit::Wan ? QStringLiteral("(万)") : QStringLiteral("(亿)");
    if (caption.contains(QStringLiteral("(万)")))
        return QString(caption).replace(QStringLiteral("(万)"), suffix);
    // A caption without 额 is no amount column and keeps its text.
    return Has(caption, u"额") ? caption + suffix : caption;
}

double AmountScale(const QString &caption)
{
    if (!Has(caption, u"额"))
        return 0;
    // 成交额 also contains 额, so it must be tested here to get the ten-thousand scale instead of 1.
    return Has(caption, u"成交额") ? 1e4 : 1;
}

TCellLook CellLook(const QString &caption, const QString &text, int row, bool header, TAmountUnit unit)
{
    TCellLook look;
    if (Has(caption, u"代码")) {
        look.color = GridColors::Code;
    } else if (Has(caption, u"名称")) {
        look.color = GridColors::Name;
    } else if (Has(caption, u"涨跌幅") || Has(caption, u"净买入额")) {
        const double v = GridNumber(text);
        look.color = v < 0 ? GridColors::Fall : v > 0 ? GridColors::Rise : GridColors::Neutral;
    } else if (Has(caption, u"买") || Has(text, u"买")) {
        look.color = GridColors::Rise;
    } else if (Has(caption, u"卖") || Has(text, u"卖")) {
        look.color = GridColors::Fall;
    } else {
        look.color = GridColors::Neutral;
    }

    look.text = text;
    // Only non-header cells whose text is a finite number in an amount column are rewritten; in
    // yuan the stored text is drawn unchanged.
    if (!header && unit != TAmountUnit::Yuan) {
        bool number = false;
        const double v = text.trimmed().toDouble(&number);
        if (number && std::isfinite(v) && AmountScale(caption) > 0)
            look.text = AmountText(v * AmountScale(caption), unit);
    }
    // The percent sign is added after any unit conversion, and measured keeps it, so the column
    // width allows for it.
    if (!header && !text.isEmpty() && (Has(caption, u"率") || Has(caption, u"幅") || Has(caption, u"比例")))
        look.text += u'%';
    look.measured = look.text;

    // The row number replaces the single blank only after measured was taken, so the column is
    // sized by the blank.
    if (!header && Has(caption, u"序号") && text == u" ")
        look.text = QString::number(row);

    if (header) {
        look.paintBackground = false;
        look.color = GridColors::Header;
    } else {
        for (const char16_t *w : {u"价", u"率", u"幅", u"比例", u"量", u"额", u"次"})
            if (Has(caption, w))
                look.rightAligned = true;
    }
    return look;
}
