/*
 * Each behaviour here is gated by a bit of m_features, set through EnableFeatures. SortBy reorders
 * Grid's rows in place and keeps the permutation in m_origin, which the next sort uses to restore
 * the view's order before applying a new one. Each sort bumps m_generation, so Lookup's cached
 * index is rebuilt. It also holds m_quiet, so reselecting the same record raises no RowClicked.
 * focusNextPrevChild walks the m_ring list that LinkGrids gives to every grid in a group.
 */
#include "GridView.h"

#include "kit/AmountUnit.h"
#include "kit/GridSort.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

// What the user does to a grid beyond clicking rows: sorting by a header, the keyboard moves, Tab
// between linked grids, the right-click menu, and the lookup of codes and names for the search box.

void TGridView::EnableFeatures(int features)
{
    // Only bits not yet on count, so repeated calls never connect the unit signal twice: with Sort
    // on and All asked for, added is 14.
    const int added = features & ~m_features;
    m_features |= features;
    if (added & GridFeature::Amounts)
        connect(&TAmountUnits::Instance(), &TAmountUnits::Changed, this, [this]() {
            // Amounts take other widths in another unit: the columns fit the captions again and grow
            // as the texts are drawn.
            for (int c = 0; c < Grid.ColCount(); ++c)
                Grid.SetColWidth(c, 20);
            // The header redraws its captions with the new unit; FitCaptions then widens the
            // columns just reset to 20 until the captions fit.
            emit m_model.headerDataChanged(Qt::Horizontal, 0, Grid.ColCount() - 1);
            FitCaptions();
            viewport()->update();
        });
    if (added & GridFeature::Sort)
        horizontalHeader()->setSectionsClickable(true);
}

TAmountUnit TGridView::AmountUnit() const
{
    return (m_features & GridFeature::Amounts) ? TAmountUnits::Instance().Unit() : TAmountUnit::Yuan;
}

void TGridView::HeaderClicked(int col)
{
    if (m_features & GridFeature::Sort)
        SortBy(col);
}

void TGridView::SortBy(int col)
{
    // Data rows only; with fewer than two there is nothing to reorder.
    const int rows = Grid.RowCount() - 1;
    if (col < 0 || col >= Grid.ColCount() || rows < 2)
        return;
    const int current = Row();
    // The current row's place in the view's order: with m_origin {3, 1, 2} and shown row 1
    // current, origin is 3.
    const int origin = current > 0 && !m_origin.empty() ? m_origin[size_t(current - 1)] : current;
    // Back to the view's own order first, so that equal keys always come in that order.
    if (!m_origin.empty()) {
        std::vector<int> back(static_cast<size_t>(rows), 0);
        for (int i = 0; i < rows; ++i)
            back[size_t(m_origin[size_t(i)] - 1)] = i + 1;
        Grid.MoveRows(1, back);
        m_origin.clear();
    }
    const QString &caption = Grid.Cell(col, 0);
    // A 序号 or 排名 column keeps the view's order and drops the arrow.
    if (caption.contains(QStringLiteral("序号")) || caption.contains(QStringLiteral("排名"))) {
        m_sortColumn = -1;
    } else {
        // A new column starts largest first when it is numeric and from A when it is text; the
        // same column clicked again flips the direction.
        m_sortDescending = col == m_sortColumn ? !m_sortDescending : NumericColumn(Grid, col);
        m_sortColumn = col;
        m_origin = SortedRows(Grid, col, m_sortDescending);
        Grid.MoveRows(1, m_origin);
    }
    ++m_generation;
    // Keeps the model reset and the reselection below from raising RowClicked.
    m_quiet = true;
    m_model.Reset();
    emit m_model.headerDataChanged(Qt::Horizontal, 0, Grid.ColCount() - 1);
    FitCaptions();
    // The same record stays selected: nothing to show again in the details.
    int target = origin;
    // Without a sort, target stays origin, the same row in the view's order; otherwise it is where
    // that row now shows: origin 3 in {2, 3, 1} gives 2.
    for (size_t i = 0; i < m_origin.size(); ++i)
        if (m_origin[i] == origin)
            target = int(i) + 1;
    if (target > 0) {
        const QModelIndex i = m_model.index(target - 1, 0);
        setCurrentIndex(i);
        scrollTo(i);
    }
    m_quiet = false;
}

const TPinyinIndex &TGridView::Lookup(int codeCol, int nameCol)
{
    // The initial -1 and -2 never match, so the first call always builds the index.
    if (m_lookupGeneration == m_generation && m_lookupCols[0] == codeCol && m_lookupCols[1] == nameCol)
        return m_lookup;
    m_lookup = TPinyinIndex();
    QSet<QString> seen;
    for (int r = 1; r < Grid.RowCount(); ++r) {
        const QString code = codeCol >= 0 ? Grid.Cell(codeCol, r).trimmed() : QString();
        const QString name = nameCol >= 0 ? Grid.Cell(nameCol, r).trimmed() : QString();
        // Pairs are told apart by code and name joined with a line feed; blank pairs are skipped,
        // and a repeated pair keeps the place of its first row.
        if ((code.isEmpty() && name.isEmpty()) || seen.contains(code + u'\n' + name))
            continue;
        seen.insert(code + u'\n' + name);
        m_lookup.Add(code, name);
    }
    m_lookupGeneration = m_generation;
    m_lookupCols[0] = codeCol;
    m_lookupCols[1] = nameCol;
    return m_lookup;
}

int TGridView::FindRow(int codeCol, int nameCol, const QString &code, const QString &name) const
{
    for (int r = 1; r < Grid.RowCount(); ++r) {
        // With a code column and a nonempty code, only the code decides; otherwise the name is
        // compared. Grid texts are trimmed, but the arguments are not.
        if (codeCol >= 0 && !code.isEmpty()) {
            if (Grid.Cell(codeCol, r).trimmed() == code)
                return r;
        } else if (nameCol >= 0 && Grid.Cell(nameCol, r).trimmed() == name) {
            return r;
        }
    }
    return 0;
}

void TGridView::keyPressEvent(QKeyEvent *e)
{
    if ((m_features & GridFeature::Copy) && e->matches(QKeySequence::Copy)) {
        CopyRow();
        return;
    }
    QTableView::keyPressEvent(e);
}

QModelIndex TGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and the last row, keeping the column.
    if ((m_features & GridFeature::Keys) && (action == MoveHome || action == MoveEnd) && m_model.rowCount() > 0) {
        // An invalid current index has column -1, so the first column is used.
        const int col = qMax(0, currentIndex().column());
        return m_model.index(action == MoveHome ? 0 : m_model.rowCount() - 1, col);
    }
    return QTableView::moveCursor(action, modifiers);
}

void TGridView::LinkGrids(const std::vector<TGridView *> &grids)
{
    // Every grid gets the whole list, itself included; a later call replaces a grid's list.
    for (TGridView *g : grids)
        g->m_ring = grids;
}

bool TGridView::focusNextPrevChild(bool next)
{
    if (!(m_features & GridFeature::Keys) || m_ring.size() < 2)
        return QTableView::focusNextPrevChild(next);
    const auto self = std::find(m_ring.begin(), m_ring.end(), this);
    if (self == m_ring.end())
        return QTableView::focusNextPrevChild(next);
    const int n = int(m_ring.size());
    const int at = int(self - m_ring.begin());
    for (int step = 1; step < n; ++step) {
        // Going backwards wraps round: with three grids and this one first, step 1 lands on the
        // third.
        TGridView *g = m_ring[size_t((at + (next ? step : n - step)) % n)];
        if (g->isVisible()) {
            g->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Returns true even when no other linked grid is visible, so focus stays here.
    return true;
}

void TGridView::ShowMenu(const QPoint &globalPos)
{
    // Opened without a modal loop of its own; it goes away when it closes.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("GridMenu"));
    QAction *copy = menu->addAction(QStringLiteral("复制"), this, &TGridView::CopyRow);
    copy->setObjectName(QStringLiteral("ActionCopy"));
    copy->setShortcut(QKeySequence::Copy);
    // Copy needs a current row; copy all and export are always offered.
    copy->setEnabled(Row() > 0);
    menu->addAction(QStringLiteral("复制全部"), this, &TGridView::CopyAll)->setObjectName(QStringLiteral("ActionCopyAll"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("导出…"), this, &TGridView::ExportDialog)->setObjectName(QStringLiteral("ActionExport"));
    menu->popup(globalPos);
}
