#pragma once
// Reads an exported CSV file: UTF-8 with or without a byte-order mark, UTF-16 with one, or GBK; CRLF or LF
// line ends; RFC 4180 quoting (a quoted field may hold commas, line breaks and doubled quotes). The first
// non-empty line is the header; every later row must have as many fields as the header.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

class TCsvReader
{
public:
    enum TStatus { Row, BadRow, End };

    // Decodes the file's bytes and reads its header row; false with Error() when the text is in none of the
    // encodings above or has no header.
    bool Open(QByteArray bytes, const QString &fileName);
    const QString &Encoding() const { return m_encoding; }
    const QStringList &Header() const { return m_header; }
    // The index of a header column by name (blanks around names ignored), or -1.
    int Column(const QString &name) const { return int(m_header.indexOf(name)); }

    // The next data row. Row: Field(i) holds its fields. BadRow: Error() says why (the row is skipped, reading
    // may go on). End: no more rows. Line() is the line the row starts on (the header is line 1 or later).
    TStatus Next();
    QByteArrayView Field(int i) const;
    int FieldCount() const { return int(m_ends.size()); }
    int Line() const { return m_line; }
    const QString &Error() const { return m_error; }
    // How far reading has come, in bytes of the decoded text.
    qint64 Position() const { return m_pos; }
    qint64 Size() const { return m_text.size(); }

private:
    // Splits the record at m_pos into m_row; false (with m_error) when a quoted field is not closed properly.
    bool SplitRecord();

    QByteArray m_text; // UTF-8
    QString m_fileName, m_encoding, m_error;
    QStringList m_header;
    qint64 m_pos = 0;
    int m_nextLine = 1, m_line = 0;
    QByteArray m_row;                // the current row's fields, unquoted, back to back
    std::vector<qsizetype> m_ends;   // end offset of each field in m_row
};

// True when bytes are well-formed UTF-8.
bool IsValidUtf8(const char *data, qsizetype size);
// True when bytes are made of GBK characters: single bytes below 0x81, or a lead byte 0x81..0xFE and a trail
// byte 0x40..0xFE other than 0x7F; a lead byte at the very end is a character cut short.
bool IsValidGbk(const char *data, qsizetype size);
