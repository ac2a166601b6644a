/*
 * Reads single CSV fields from their raw bytes: each parser trims blanks and then accepts only a
 * few exact shapes, refusing anything else rather than reading it loosely. Callers may pass fields
 * as they stand, because ParseYmd, ParseNumber and ParseCode trim first.
 */
#include "FieldValues.h"

#include <QDate>

#include <charconv>
#include <cmath>

QByteArrayView TrimField(QByteArrayView f)
{
    qsizetype b = 0, e = f.size();
    // Only spaces and tabs are dropped; a carriage return stays part of the field.
    while (b < e && (f[b] == ' ' || f[b] == '\t'))
        ++b;
    while (e > b && (f[e - 1] == ' ' || f[e - 1] == '\t'))
        --e;
    return f.sliced(b, e - b);
}

QString FieldText(QByteArrayView f)
{
    return QString::fromUtf8(f);
}

// The caller must make sure the field has n bytes from at onward; ParseYmd checks the size first.
static bool Digits(QByteArrayView f, qsizetype at, int n, int &value)
{
    value = 0;
    for (int k = 0; k < n; ++k) {
        const char c = f[at + k];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool ParseYmd(QByteArrayView f, qint32 &ymd)
{
    f = TrimField(f);
    int y = 0, m = 0, d = 0;
    qsizetype end = 0;
    // Compact form first: "20240105" gives 2024, 1, 5. A dashed date fails here, because its fifth
    // byte is no digit.
    if (f.size() >= 8 && Digits(f, 0, 4, y) && Digits(f, 4, 2, m) && Digits(f, 6, 2, d)) {
        end = 8;
    } else if (f.size() >= 10 && (f[4] == '-' || f[4] == '/') && f[7] == f[4] && Digits(f, 0, 4, y)
               && Digits(f, 5, 2, m) && Digits(f, 8, 2, d)) {
        end = 10;
    } else {
        return false;
    }
    // A time may follow after a blank or a T (pandas writes "2024-01-05 00:00:00").
    if (end < f.size() && f[end] != ' ' && f[end] != 'T')
        return false;
    // Impossible dates such as 2023-02-29 or month 13 are refused.
    if (!QDate::isValid(y, m, d))
        return false;
    ymd = y * 10000 + m * 100 + d;
    return true;
}

std::optional<double> ParseNumber(QByteArrayView f, bool &ok)
{
    f = TrimField(f);
    ok = true;
    // These markers of a missing value give an empty optional with ok still true, unlike a field
    // that cannot be read.
    if (f.isEmpty() || f == "nan" || f == "NaN" || f == "NAN" || f == "None" || f == "null" || f == "<NA>")
        return std::nullopt;
    const char *b = f.data(), *e = f.data() + f.size();
    // from_chars does not take a leading '+', so it is stepped over; a lone "+" then leaves
    // nothing and fails.
    if (*b == '+')
        ++b;
    double v = 0;
    const auto r = std::from_chars(b, e, v);
    // The whole field must be consumed, so "1,234" fails at the comma. "inf" parses, but isfinite
    // refuses it.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) {
        ok = false;
        return std::nullopt;
    }
    return v;
}

// Examples: "600519.sh" and "SH600519" both give "600519", and "1" gives "000001". A bare "SZ" is
// kept as a code of letters, because no digits follow the prefix.
bool ParseCode(QByteArrayView f, QString &code)
{
    f = TrimField(f);
    QByteArray c = f.toByteArray();
    const QByteArray upper = c.toUpper();
    if (upper.endsWith(".SH") || upper.endsWith(".SZ") || upper.endsWith(".BJ"))
        c.chop(3);
    else if (upper.startsWith("SH") || upper.startsWith("SZ") || upper.startsWith("BJ")) {
        // A prefix only when digits follow: a code itself may start with letters.
        bool digits = c.size() > 2;
        for (qsizetype i = 2; i < c.size(); ++i)
            digits = digits && c.at(i) >= '0' && c.at(i) <= '9';
        if (digits)
            c.remove(0, 2);
    }
    if (c.isEmpty() || c.size() > 6)
        return false;
    bool allDigits = true;
    for (const char ch : std::as_const(c)) {
        const bool digit = ch >= '0' && ch <= '9';
        allDigits = allDigits && digit;
        if (!digit && !(ch >= 'A' && ch <= 'Z') && !(ch >= 'a' && ch <= 'z'))
            return false;
    }
    // Only codes of digits are padded, so "1234" becomes "001234"; codes with letters stay as
    // given.
    if (allDigits && c.size() < 6)
        c = QByteArray(6 - c.size(), '0') + c;
    // Only ASCII letters and digits remain at this point, so Latin-1 is exact.
    code = QString::fromLatin1(c);
    return true;
}
