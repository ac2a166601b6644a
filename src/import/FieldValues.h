#pragma once
// Values of exported CSV fields: dates, numbers and stock codes, each read strictly so that a wrong value is
// reported instead of guessed.

#include <QByteArrayView>
#include <QString>

#include <optional>

// Blanks around a field dropped.
QByteArrayView TrimField(QByteArrayView f);

// A date as yyyymmdd, yyyy-mm-dd or yyyy/mm/dd, optionally followed by a time; false when it is none.
bool ParseYmd(QByteArrayView f, qint32 &ymd);

// A decimal number. An empty field (or NaN, None, null as data libraries write a missing value) gives an
// empty optional with ok true; anything else that is no finite number gives ok false.
std::optional<double> ParseNumber(QByteArrayView f, bool &ok);

// A stock code as the data files store it: without the market suffix (".SH", ".SZ", ".BJ") or prefix
// ("sh", "sz", "bj"), a code of digits shorter than six filled up with leading zeros (as a spreadsheet that
// read it as a number leaves it). False when what remains is no code of 1 to 6 letters and digits.
bool ParseCode(QByteArrayView f, QString &code);

// Texts of the fields, for messages.
QString FieldText(QByteArrayView f);
