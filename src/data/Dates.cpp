/*
 * Converts between eight-digit yyyymmdd numbers, QDate and text, and splits comma lists. Invalid
 * input gives 0, an invalid QDate, "-" or the current date, depending on the function. TDayWindow
 * turns a span of days back from an end date into a range of such numbers.
 */
#include "Dates.h"

#include <QStringList>

#include <charconv>

qint32 DateToInt(const QDate &date)
{
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

static QDate DateOfYmd(qint32 ymd)
{
    if (!TDayWindow::IsValidYmd(ymd))
        return QDate();
    return QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

QDate IntToDate(qint32 ymd)
{
    const QDate d = DateOfYmd(ymd);
    // Unlike DateOfYmd, an invalid number falls back to today rather than an invalid date.
    return d.isValid() ? d : QDate::currentDate();
}

QString FormatYmd(qint32 ymd)
{
    // The decimal text of the number (a minus sign counts as a character), cut as yyyy-mm-dd.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, ymd).ptr;
    // Any number that does not print as exactly eight characters gives "-": 12345678 becomes
    // "1234-56-78", while 1234567 becomes "-".
    if (end - digits != 8)
        return QStringLiteral("-");
    const char text[10] = {digits[0], digits[1], digits[2], digits[3], '-', digits[4], digits[5], '-', digits[6], digits[7]};
    return QString::fromLatin1(text, 10);
}

QDate ParseDate(const QString &text, const QString &dateFormat, QChar dateSep,
                const QString &timeFormat, QChar timeSep)
{
    Q_UNUSED(timeFormat);
    Q_UNUSED(timeSep);
    // Only the date part matters here: the program's dates are whole days.
    const QString t = text.trimmed().section(u' ', 0, 0);
    QString fmt = dateFormat;
    fmt.replace(u'-', dateSep);
    // In Qt formats "mm" means minutes, so the month needs "MM". Each '-' becomes the separator
    // that is actually used.
    fmt.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return QDate::fromString(t, fmt);
}

double DayDiff(qint32 ymd, const QDate &date, bool *ok)
{
    // The number goes through its text form. A number that is no date makes d invalid, giving 0
    // with ok false; otherwise the result is positive when date is later.
    const QDate d = ParseDate(FormatYmd(ymd), QStringLiteral("yyyy-mm-dd"), u'-', QStringLiteral("hh:nn:ss"), u':');
    if (ok)
        *ok = d.isValid() && date.isValid();
    if (!d.isValid() || !date.isValid())
        return 0.0;
    return double(d.daysTo(date));
}

QStringList SplitCommaText(const QString &text)
{
    // A NUL character ends the text, as it ends a C string.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QString list = nul >= 0 ? text.left(nul) : text;
    QStringList items;
    const qsizetype n = list.size();
    // A blank is any code from 1 to 32; NUL never occurs here, since it was cut off above.
    auto blank = [&](qsizetype i) { return i < n && list.at(i).unicode() >= 1 && list.at(i).unicode() <= 32; };
    qsizetype i = 0;
    while (blank(i))
        ++i;
    while (i < n) {
        QString item;
        if (list.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (list.at(i) == u'"') {
                    // Inside quotes a doubled quote is one literal quote, so "b""c" yields b"c.
                    if (i + 1 < n && list.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += list.at(i++);
            }
        } else {
            const qsizetype start = i;
            while (i < n && list.at(i).unicode() > 32 && list.at(i) != u',')
                ++i;
            item = list.mid(start, i - start);
        }
        items.append(item);
        while (blank(i))
            ++i;
        if (i < n && list.at(i) == u',') {
            // A comma that ends the text adds an empty last item: a, "b""c", gives three items: a,
            // b"c and an empty one.
            if (i + 1 == n)
                items.append(QString());
            do
                ++i;
            while (blank(i));
        }
    }
    return items;
}

int IndexOfComma(const QString &list, const QString &text)
{
    const QStringList items = SplitCommaText(list);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TDayWindow::TDayWindow(const QDate &end, qint64 minBack, qint64 maxBack)
{
    // An invalid end or an empty span leaves the members at their initial values.
    if (!end.isValid() || minBack > maxBack)
        return;
    const QDate lo = end.addDays(-maxBack);
    const QDate hi = end.addDays(-minBack);
    m_lo = lo.isValid() ? DateToInt(lo) : 10000101;
    m_hi = hi.isValid() ? DateToInt(hi) : 0;
    // A window reaching past what QDate can hold starts at 10000101, and never earlier.
    if (m_lo < 10000101)
        m_lo = 10000101;
}
