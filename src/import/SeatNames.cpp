/*
 * Turns seat names into matching keys: NFKC folding, blanks dropped, GBK bytes cut to the 64-byte
 * field, and detects shared seats by their trailing suffix.
 */
#include "SeatNames.h"

#include "import/DataSetFiles.h"

QByteArray SeatKey(const QString &name)
{
    const QString folded = name.normalized(QString::NormalizationForm_KC);
    QString key;
    key.reserve(folded.size());
    for (const QChar c : folded)
        if (!c.isSpace())
            key += c;
    QByteArray field = GbkFieldBytes(key, 64);
    // The fixed field is padded with NULs; cutting at the first one keeps keys of short names
    // comparable.
    const qsizetype end = field.indexOf('\0');
    if (end >= 0)
        field.truncate(end);
    return field;
}

bool IsSharedSeat(const QString &name)
{
    return name.normalized(QString::NormalizationForm_KC).trimmed().endsWith(QStringLiteral("专用"));
}
