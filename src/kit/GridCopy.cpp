/*
 * Sends a grid's data rows to the clipboard as tab-separated text and writes them to a CSV file
 * picked in a save dialog. Rows come from GridDataRows, and each cell's text from StoredCellText,
 * or from ShownText for the two shown-text filters. GridTabText and GridCsv do the formatting.
 * ExportDialog turns the chosen filter into Export's encoding and text flags. It keeps the folder
 * in LastFolder, a function-local static shared by every view in the process.
 */
#include "GridView.h"

#include "kit/GridExport.h"
#include "kit/Skin.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSaveFile>

// Copy to the clipboard and export to a CSV file. Both take the grid's stored texts (amounts in
// yuan, no percent signs), so a spreadsheet gets numbers; an export may ask for the shown texts.

namespace {

// ExportDialog matches the selected filter against these same constants, so each text here decides
// both what is offered and which encoding and cell text follow.
const QString FilterUtf8 = QStringLiteral("CSV, UTF-8 (*.csv)");
const QString FilterGbk = QStringLiteral("CSV, GBK (*.csv)");
const QString FilterUtf8Shown = QStringLiteral("CSV, UTF-8, 按显示的文字 (*.csv)");
const QString FilterGbkShown = QStringLiteral("CSV, GBK, 按显示的文字 (*.csv)");

// The folder of the last export in this run; the working folder before the first.
QString &LastFolder()
{
    static QString folder = QDir::currentPath();
    return folder;
}

QString FileNameOf(QString name)
{
    // Characters not allowed in Windows file names, and control characters, become underscores:
    // "日线 1/2" gives "日线 1_2"; a name that is blank after trimming gives "grid".
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (bad.contains(c) || c.unicode() < 32)
            c = u'_';
    return name.trimmed().isEmpty() ? QStringLiteral("grid") : name.trimmed();
}

} // namespace

void TGridView::CopyRow()
{
    const int row = Row();
    // Row 0 is the captions, and the placeholder row of an empty grid gives no data rows, so
    // nothing is copied then.
    if (row < 1 || GridDataRows(Grid).empty())
        return;
    QGuiApplication::clipboard()->setText(GridTabText(Grid, {row}, false, [this](int c, int r) { return StoredCellText(Grid, c, r); }));
    SkinKit.ShowStatus(QStringLiteral("已复制第 %1 行").arg(row));
}

void TGridView::CopyAll()
{
    // On an empty grid the caption line is still copied and the status reports 0 rows.
    const std::vector<int> rows = GridDataRows(Grid);
    QGuiApplication::clipboard()->setText(GridTabText(Grid, rows, true, [this](int c, int r) { return StoredCellText(Grid, c, r); }));
    SkinKit.ShowStatus(QStringLiteral("已复制 %1 行").arg(rows.size()));
}

bool TGridView::Export(const QString &path, bool gbk, bool shown, QString *error) const
{
    // Both arms are wrapped in TCellText because the two lambdas have different types.
    const TCellText cell = shown ? TCellText([this](int c, int r) { return ShownText(c, r); })
                                 : TCellText([this](int c, int r) { return StoredCellText(Grid, c, r); });
    const QByteArray bytes = GridCsv(Grid, GridDataRows(Grid), gbk ? TCsvEncoding::Gbk : TCsvEncoding::Utf8Bom, cell);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // open, a short write or a failed commit leaves any old file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

void TGridView::ExportDialog()
{
    QFileDialog dialog(window(), QStringLiteral("导出"));
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({FilterUtf8, FilterGbk, FilterUtf8Shown, FilterGbkShown});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setDirectory(LastFolder());
    // Without an export-name function the object name is offered, which is "Grid" unless the owner
    // set another.
    dialog.selectFile(FileNameOf(m_exportName ? m_exportName() : objectName()) + QStringLiteral(".csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    const QString filter = dialog.selectedNameFilter();
    // Remembered before writing, so the next dialog opens here even when this export fails.
    LastFolder() = QFileInfo(path).absolutePath();
    QString error;
    // Example: FilterGbkShown sets both gbk and shown; FilterUtf8 sets neither.
    if (Export(path, filter == FilterGbk || filter == FilterGbkShown, filter == FilterUtf8Shown || filter == FilterGbkShown, &error))
        SkinKit.ShowStatus(QStringLiteral("已导出 %1 行到 %2").arg(GridDataRows(Grid).size()).arg(QDir::toNativeSeparators(path)));
    else
        SkinKit.ShowInfo(QStringLiteral("导出失败：%1\n%2").arg(QDir::toNativeSeparators(path), error));
}
