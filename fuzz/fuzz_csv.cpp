// Exported CSV files through the importer's reader and the parser of the kind their header names.
// Input: the bytes of a file (any encoding the reader takes).
#include "FuzzCommon.h"

#include "import/CsvReader.h"
#include "import/ExportParsers.h"
#include "import/FieldValues.h"

#include <QDate>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TCsvReader csv;
    if (!csv.Open(bytes, QStringLiteral("f.csv"))) {
        FUZZ_CHECK(csv.Error().startsWith(QStringLiteral("f.csv")));
        return 0;
    }
    FUZZ_CHECK(!csv.Header().isEmpty());
    // Every row has the header's fields; every call moves on, so reading ends.
    TCsvReader rows;
    FUZZ_CHECK(rows.Open(bytes, QStringLiteral("f.csv")));
    qint64 last = rows.Position();
    int line = 0;
    for (;;) {
        const TCsvReader::TStatus s = rows.Next();
        if (s == TCsvReader::End)
            break;
        FUZZ_CHECK(rows.Position() > last && rows.Position() <= rows.Size());
        FUZZ_CHECK(rows.Line() > line);
        last = rows.Position();
        line = rows.Line();
        if (s == TCsvReader::Row) {
            FUZZ_CHECK(rows.FieldCount() == rows.Header().size());
            for (int i = 0; i < rows.FieldCount(); ++i) {
                qint32 ymd = 0;
                if (ParseYmd(rows.Field(i), ymd))
                    FUZZ_CHECK(QDate(ymd / 10000, ymd / 100 % 100, ymd % 100).isValid());
                QString code;
                if (ParseCode(rows.Field(i), code))
                    FUZZ_CHECK(code.size() >= 1 && code.size() <= 6);
            }
        } else {
            FUZZ_CHECK(rows.Error().startsWith(QStringLiteral("f.csv:")));
        }
    }
    // The parser of the kind the header names, skipping bad rows: every message names the file.
    if (const TExportSchema *schema = RecogniseKind(csv.Header())) {
        TImportInput in;
        QStringList errors;
        ParseExport(csv, *schema, QStringLiteral("f.csv"), 0, true, in, errors);
        for (const QString &e : errors)
            FUZZ_CHECK(e.startsWith(QStringLiteral("f.csv")));
        for (const TBarRow &b : in.Bars)
            FUZZ_CHECK(b.Bar.Open >= 0 && b.Bar.Close >= 0 && b.Bar.Amount >= 0 && b.Bar.Volume >= 0);
    }
    return 0;
}
