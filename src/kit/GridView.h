#pragma once
// The grid widget: a table view over a string grid. Row 0 of the grid is the header row, data rows
// follow; cells are drawn by the caption rules (colours, alignment, row numbers, percent signs), and a
// column widens when a text drawn in it needs more room.
//
// What a trader expects of every grid is switched on by the window that owns it (EnableFeatures):
// sorting by a header click, copy and export from a right-click menu and Ctrl+C, amounts drawn in the
// chosen unit, and the keyboard moves. Switched off, the grid is what it has always been.

#include "kit/CellStyle.h"
#include "kit/Grid.h"
#include "text/Pinyin.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

class TGridView;

namespace GridFeature {
enum : int {
    Sort = 1,    // a header click sorts, a second reverses, the row-number header restores the order
    Copy = 2,    // 复制, 复制全部 and 导出… on a right click; Ctrl+C copies the selected row
    Amounts = 4, // amount columns follow the chosen unit (元, 万, 亿)
    Keys = 8,    // Home and End go to the first and last row; Tab goes round the linked grids
    All = 15,
};
}

// The shown text of a cell under a window's own cell rules: caption, stored text, row, unit.
using TShownText = std::function<QString(const QString &caption, const QString &text, int row, TAmountUnit unit)>;

class TGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TGridModel(TGridView *view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // One reset after the grid was refilled.
    void Reset();

private:
    TGridView *m_view;
    TStringGrid *m_grid;
};

class TGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TGridDelegate(TGridView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TGridView *m_view;
};

class TGridView : public QTableView
{
    Q_OBJECT
public:
    explicit TGridView(QWidget *parent = nullptr);

    TStringGrid Grid;
    // Shows what the grid holds now: rows, columns and their widths; the current row goes to row 1.
    void Refresh();
    // The current data row of the grid (1-based, as the grid counts), or 0.
    int Row() const;
    // Makes a data row current; a change of row raises RowClicked.
    void SetRow(int row);
    // The text of the current row's cell under a caption, or empty text.
    QString CurrentText(const QString &caption) const;
    // A data row without any text, such as the placeholder row of an empty grid: it is never drawn
    // as selected.
    bool EmptyRow(int row) const;
    // A column that takes the width the other columns leave (-1: none).
    void SetFillColumn(int col);
    // Widens a column to a drawn text's width (+8), never narrowing it.
    void Widen(int col, int textWidth);
    // Rows drawn in grey (figures that rest on too few cases, say); the rule gets the grid's row number.
    void SetMutedRows(std::function<bool(int row)> muted) { m_muted = std::move(muted); }
    bool Muted(int row) const { return m_muted && m_muted(row); }
    // A typed character belongs to the main window's search box: the view looks for no row by it.
    void keyboardSearch(const QString &) override {}

    // Switches on the features of GridFeature (or-ed together).
    void EnableFeatures(int features);
    int Features() const { return m_features; }
    // The unit amount columns are drawn in: the chosen one with GridFeature::Amounts, else yuan.
    TAmountUnit AmountUnit() const;
    // A cell as the grid draws it (row number, percent sign, amount in the unit); the window's own
    // cell rules when it set them.
    QString ShownText(int col, int row) const;
    void SetShownText(TShownText shown) { m_shown = std::move(shown); }
    // The file name an export offers, without folder and suffix (the view, its end date and days).
    void SetExportName(std::function<QString()> name) { m_exportName = std::move(name); }

    // Sorts by a column as a header click does: numbers largest first, texts from A (pinyin order for
    // Chinese); the same column again reverses; the row-number column restores the view's order.
    // The selected row stays selected and the details stay as they are.
    void SortBy(int col);
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_sortDescending; }
    // Changes whenever the rows change (a refill or a sort); lookups built on the rows check it.
    int Generation() const { return m_generation; }
    // The codes and names of two columns (-1: none) with their pinyin keys, one entry per distinct
    // pair in row order; made again only when the rows have changed.
    const TPinyinIndex &Lookup(int codeCol, int nameCol);
    // The first row whose code (or, without a code column, name) equals the text, or 0.
    int FindRow(int codeCol, int nameCol, const QString &code, const QString &name) const;

    // Copies the selected row, or every row with the captions, tab-separated, to the clipboard.
    void CopyRow();
    void CopyAll();
    // Asks for a file and writes the grid as CSV (UTF-8 with BOM or GBK, stored or shown texts).
    void ExportDialog();
    // Writes the grid as CSV; false with the reason in error when the file cannot be written.
    bool Export(const QString &path, bool gbk, bool shown, QString *error = nullptr) const;
    // The right-click menu, built each time it opens.
    void ShowMenu(const QPoint &globalPos);

    // Grids that Tab and Shift+Tab go round, skipping hidden ones.
    static void LinkGrids(const std::vector<TGridView *> &grids);

signals:
    // The current row changed, by the user or from code.
    void RowClicked();

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void ApplyFill();
    // The width the largest row number needs in a row-number column; 0 for other columns.
    int RowNumberWidth(int col) const;
    void FitCaptions();
    void HeaderClicked(int col);

    TGridModel m_model;
    TGridDelegate m_delegate;
    int m_fillColumn = -1;
    bool m_quiet = false;
    std::function<bool(int)> m_muted;

    int m_features = 0;
    TShownText m_shown;
    std::function<QString()> m_exportName;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    std::vector<int> m_origin; // the view's row that each shown row came from (empty: not sorted)
    int m_generation = 0;
    int m_lookupGeneration = -1;
    int m_lookupCols[2] = {-2, -2};
    TPinyinIndex m_lookup;
    std::vector<TGridView *> m_ring;
};
