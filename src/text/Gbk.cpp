/*
 * Converts GBK bytes to QString and back, falling back to Latin-1 where no GBK converter can be
 * opened, and turns fixed-width byte fields into text by cutting them at their first NUL;
 * StripText trims every character at or below U+0020 from both ends.
 */
#include "Gbk.h"

#include <QStringConverter>

#include <cstring>

// Opening a GBK converter is costly, so each thread keeps one of each; stateless, they can be reused.
QString FromGbk(const QByteArray &bytes)
{
    thread_local QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
    return dec.isValid() ? QString(dec.decode(bytes)) : QString::fromLatin1(bytes);
}

QByteArray ToGbk(const QString &s)
{
    thread_local QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    return enc.isValid() ? QByteArray(enc.encode(s)) : s.toLatin1();
}

qsizetype FieldLength(const char *field, int width)
{
    const void *nul = std::memchr(field, 0, size_t(width));
    // Without a NUL the whole width counts, so a full 6-byte code needs no terminator.
    return nul ? static_cast<const char *>(nul) - field : width;
}

QString GbkField(const char *field, int width)
{
    return FromGbk(QByteArray(field, FieldLength(field, width)));
}

QString StripText(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}
