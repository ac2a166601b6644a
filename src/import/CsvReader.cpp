/*
 * Turns a CSV file's bytes into UTF-8 text and reads it one record at a time. Open picks the
 * encoding, stores the text in m_text and reads the header through Next. Next skips blank lines
 * and calls SplitRecord, which unquotes the fields back to back into m_row and notes each field's
 * end in m_ends; Field cuts views out of those two. m_pos and m_nextLine carry the position
 * between calls, so Open comes first, and a view from Field lasts only until the next Next.
 */
#include "CsvReader.h"

#include <QStringDecoder>

#include <cstring>

// Skips ASCII runs a word at a time and decodes every other sequence into cp, so cut-off,
// overlong, surrogate and out-of-range forms are refused. Example: E2 82 AC gives n = 2 and cp
// 0x2, then 0x82, then 0x20AC, which passes, so i moves on by 3.
bool IsValidUtf8(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    qsizetype i = 0;
    while (i < size) {
        // Plain ASCII goes eight bytes at a time.
        while (i + 8 <= size) {
            quint64 w;
            // memcpy reads the word whatever its alignment; the mask holds each byte's top bit, so
            // any byte of 0x80 or more ends the run.
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n = 0;
        quint32 cp = 0;
        // C0 and C1 are left out because they could only start overlong two-byte forms; n is the
        // number of continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= n; ++k) {
            if (i + k >= size || (p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += n + 1;
    }
    return true;
}

// Checks only the shape of byte pairs, not that a pair is an assigned character; a lead byte takes
// the next byte as its trail.
bool IsValidGbk(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    for (qsizetype i = 0; i < size; ++i) {
        const uchar c = p[i];
        if (c <= 0x80)
            continue; // ASCII, and 0x80 for the euro sign of code page 936
        if (c == 0xFF || i + 1 >= size)
            return false;
        const uchar t = p[++i];
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
    }
    return true;
}

// Tries a UTF-8 mark, then a UTF-16 mark, then plain UTF-8 (so pure ASCII counts as UTF-8), and
// GBK last; each path leaves m_text as UTF-8.
bool TCsvReader::Open(QByteArray bytes, const QString &fileName)
{
    m_fileName = fileName;
    m_error.clear();
    m_header.clear();
    m_pos = 0;
    m_nextLine = 1;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = QStringLiteral("UTF-8 with BOM");
        bytes.remove(0, 3);
        if (!IsValidUtf8(bytes.constData(), bytes.size())) {
            m_error = QStringLiteral("%1: not UTF-8 text although it starts with a UTF-8 byte-order mark").arg(fileName);
            return false;
        }
        m_text = std::move(bytes);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        m_encoding = QStringLiteral("UTF-16");
        QStringDecoder dec(QStringDecoder::Utf16);
        const QString text = dec.decode(bytes);
        if (dec.hasError()) {
            m_error = QStringLiteral("%1: not UTF-16 text although it starts with a UTF-16 byte-order mark").arg(fileName);
            return false;
        }
        m_text = text.toUtf8();
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_text.remove(0, 3);
    } else if (IsValidUtf8(bytes.constData(), bytes.size())) {
        m_encoding = QStringLiteral("UTF-8");
        m_text = std::move(bytes);
    } else {
        m_encoding = QStringLiteral("GBK");
        QStringDecoder dec("GBK");
        // A Qt build without a GBK codec gives an invalid decoder, which is refused like bad
        // bytes.
        const QString text = dec.isValid() ? QString(dec.decode(bytes)) : QString();
        if (!dec.isValid() || dec.hasError() || !IsValidGbk(bytes.constData(), bytes.size())) {
            m_error = QStringLiteral("%1: neither UTF-8 nor GBK text").arg(fileName);
            return false;
        }
        m_text = text.toUtf8();
    }
    for (;;) {
        // m_header is still empty, so Next checks no field count and the first non-blank record
        // becomes the header.
        const TStatus s = Next();
        if (s == End) {
            m_error = QStringLiteral("%1: empty file: no header row").arg(fileName);
            return false;
        }
        if (s == BadRow)
            return false;
        // The header row: its names, blanks around them dropped.
        for (int i = 0; i < FieldCount(); ++i)
            m_header << QString::fromUtf8(Field(i)).trimmed();
        return true;
    }
}

// Example: fields a and bc give m_row abc and m_ends {1, 3}, so Field(1) starts at 1 with length
// 2; i is not checked against FieldCount.
QByteArrayView TCsvReader::Field(int i) const
{
    const qsizetype begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
    return QByteArrayView(m_row.constData() + begin, m_ends[size_t(i)] - begin);
}

// m_nextLine grows by one for every line break consumed, inside quotes too, so the next record's
// line number stays right; a quote opens a quoted field only as a field's first byte.
bool TCsvReader::SplitRecord()
{
    m_row.clear();
    m_ends.clear();
    const char *p = m_text.constData();
    const qint64 n = m_text.size();
    qint64 i = m_pos;
    for (;;) {
        // One field.
        if (i < n && p[i] == '"') {
            ++i;
            for (;;) {
                if (i >= n) {
                    m_pos = n;
                    m_error = QStringLiteral("%1:%2: the file ends inside a quoted field: it is cut short").arg(m_fileName).arg(m_line);
                    return false;
                }
                const char c = p[i];
                if (c == '"') {
                    if (i + 1 < n && p[i + 1] == '"') {
                        m_row += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == '\n')
                    ++m_nextLine;
                m_row += c;
                ++i;
            }
            // After a closing quote only a comma or a line end may follow; "ab"c is refused here.
            if (i < n && p[i] != ',' && p[i] != '\n' && p[i] != '\r') {
                m_ends.push_back(m_row.size());
                // Skip to the end of the line so reading can go on after this row.
                while (i < n && p[i] != '\n')
                    ++i;
                m_pos = i < n ? i + 1 : n;
                ++m_nextLine;
                m_error = QStringLiteral("%1:%2: text after the closing quote of a quoted field").arg(m_fileName).arg(m_line);
                return false;
            }
        } else {
            const qint64 start = i;
            while (i < n && p[i] != ',' && p[i] != '\n' && p[i] != '\r')
                ++i;
            m_row.append(p + start, i - start);
        }
        // Every field gets an end, empty ones too: a,,b gives {1, 1, 2}, and a trailing comma adds
        // an empty last field.
        m_ends.push_back(m_row.size());
        if (i < n && p[i] == ',') {
            ++i;
            continue;
        }
        // The end of the record: CRLF, LF, a lone CR, or the end of the text.
        if (i < n && p[i] == '\r')
            ++i;
        if (i < n && p[i] == '\n')
            ++i;
        ++m_nextLine;
        m_pos = i;
        return true;
    }
}

// Blank lines are counted, a CRLF as one, so Line() gives the file's own line; m_line is set
// before splitting so errors name the record's first line. On a field-count mismatch m_pos is
// already past the row, so reading can go on.
TCsvReader::TStatus TCsvReader::Next()
{
    const qint64 n = m_text.size();
    // Empty lines are skipped.
    while (m_pos < n && (m_text.at(m_pos) == '\n' || m_text.at(m_pos) == '\r')) {
        if (m_text.at(m_pos) == '\r' && m_pos + 1 < n && m_text.at(m_pos + 1) == '\n')
            ++m_pos;
        ++m_pos;
        ++m_nextLine;
    }
    if (m_pos >= n)
        return End;
    m_line = m_nextLine;
    if (!SplitRecord())
        return BadRow;
    if (!m_header.isEmpty() && FieldCount() != m_header.size()) {
        m_error = FieldCount() < m_header.size()
            ? QStringLiteral("%1:%2: %3 fields where the header has %4: the line is cut short").arg(m_fileName).arg(m_line).arg(FieldCount()).arg(m_header.size())
            : QStringLiteral("%1:%2: %3 fields where the header has %4").arg(m_fileName).arg(m_line).arg(FieldCount()).arg(m_header.size());
        return BadRow;
    }
    return Row;
}
