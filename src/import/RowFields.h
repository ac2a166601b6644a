#pragma once
// The rows of one export file with typed access to their fields. A field that cannot be read records an error
// with the file, the line, the column and the text found; the row is then skipped, and reading stops unless
// bad rows are to be skipped.

#include "import/CsvReader.h"
#include "import/ExportRows.h"

#include <QStringList>

class TRowFields
{
public:
    TRowFields(TCsvReader &csv, const QString &file, int fileIndex, bool keepGoing, QStringList &errors, int &badRows);

    int Col(const QString &name) const { return m_csv.Column(name); }
    // The next good row; false at the end of the file or once an error stops the reading.
    bool NextRow();
    TRowOrder Order() const { return RowOrder(m_fileIndex, m_csv.Line()); }
    int Line() const { return m_csv.Line(); }
    const QString &File() const { return m_file; }

    bool Date(int col, qint32 &out);
    bool Code(int col, QString &out);
    // A number that may be missing (empty field).
    bool Number(int col, std::optional<double> &out);
    // A number that must be there, not negative.
    bool Amount(int col, double &out);
    // The field's text, blanks around it dropped; empty for a column the file does not have (col -1).
    QString Text(int col) const;
    // Marks the current row bad for a reason the parser found; always false.
    bool Fail(int col, const QString &what);

private:
    TCsvReader &m_csv;
    QString m_file;
    int m_fileIndex;
    bool m_keepGoing;
    QStringList &m_errors;
    int &m_badRows;
    bool m_stop = false;
};
