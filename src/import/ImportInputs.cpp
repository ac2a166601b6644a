// Finding the input files and reading them.
#include "import/ImportSteps.h"

#include "app/MV_Pub.h"
#include "import/CsvReader.h"
#include "import/ExportParsers.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

// Each input is taken as a file, whatever its extension, or as a folder. A folder is searched
// through its subfolders, following symlinks, for names ending in .csv or .CSV only. Errors are
// collected without stopping, so every bad input is reported in one run.
QStringList ExpandInputs(const QStringList &inputs, QStringList &errors)
{
    QStringList files;
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        if (info.isFile()) {
            files << info.absoluteFilePath();
        } else if (info.isDir()) {
            QStringList found;
            QDirIterator it(input, {QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files,
                            QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            while (it.hasNext())
                found << QFileInfo(it.next()).absoluteFilePath();
            if (found.isEmpty())
                errors << QStringLiteral("%1: no CSV files in this folder").arg(input);
            files << found;
        } else {
            errors << QStringLiteral("%1: no such file or folder").arg(input);
        }
    }
    // Sorting makes the reading order independent of argument order. Because every path is
    // absolute, a file named directly and also found in its folder is read once.
    files.sort();
    files.removeDuplicates();
    return files;
}

bool ReadInputs(const QStringList &files, const TImportOptions &options, TImportInput &input, QStringList &errors)
{
    // Progress is measured in bytes: total is the sum of the file sizes, and done grows by each
    // file's length after it is read, so the first call reports 0 of total.
    qint64 total = 0, done = 0;
    for (const QString &f : files)
        total += QFileInfo(f).size();
    bool ok = true;
    // i, the file's place in the sorted list, is passed to ParseExport; a false result from
    // ParseExport ends the loop.
    for (int i = 0; i < int(files.size()) && ok; ++i) {
        const QString &file = files.at(i);
        const QString shown = QDir::toNativeSeparators(file);
        if (options.Progress)
            options.Progress(QStringLiteral("reading"), done, total);
        QByteArray bytes;
        if (!ReadWholeFile(file, bytes)) {
            errors << QStringLiteral("%1: cannot be read").arg(shown);
            return false;
        }
        done += bytes.size();
        TCsvReader csv;
        if (!csv.Open(std::move(bytes), shown)) {
            errors << csv.Error();
            return false;
        }
        const TExportSchema *schema = RecogniseKind(csv.Header());
        if (!schema) {
            errors << UnknownKindText(shown, csv.Header());
            return false;
        }
        ok = ParseExport(csv, *schema, shown, i, options.KeepGoing, input, errors);
    }
    // This final call is also reached when ParseExport failed, but not after the early returns
    // above.
    if (options.Progress)
        options.Progress(QStringLiteral("reading"), total, total);
    return ok;
}
