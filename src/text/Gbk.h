#pragma once
// The text codec of the data files and the gateway: GBK to and from QString, fixed-width fields read
// up to their first NUL, and the display form of a stored text.

#include <QByteArray>
#include <QString>

QString FromGbk(const QByteArray &bytes);
QByteArray ToGbk(const QString &s);

// The length of a fixed-width field: the bytes before its first NUL, or the whole width.
qsizetype FieldLength(const char *field, int width);
// A fixed-width GBK field as text, up to its first NUL.
QString GbkField(const char *field, int width);
// A text without its leading and trailing blanks and control characters.
QString StripText(const QString &s);
