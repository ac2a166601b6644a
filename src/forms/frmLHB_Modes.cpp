/*
 * TFormLHB fills its left grid from the view of the mode held in ToolTag, and then drills down.
 * The selected left row fills the top grid, and in seat and stock modes the top row together with
 * the left row fills the bottom grid. RunMode is the entry for mode buttons and for recomputation
 * (tag 10). GridClick chains the detail refreshes and ends each one with FollowChart. CodeOf and
 * SeatOf find the selected code or seat by the captions in row 0, so a view without those captions
 * yields -1, and the search methods look in the left grid's code and name columns for the current
 * mode.
 */
#include "frmLHB.h"

#include "app/Json.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "forms/frmLHB_Chart.h"
#include "forms/frmLHB_Parts.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "text/Gbk.h"
#include "views/ActiveStocks.h"
#include "views/DailyList.h"
#include "views/Intention.h"
#include "views/LeadingSeats.h"
#include "views/LhbSettings.h"
#include "views/NetBuying.h"
#include "views/SeatFilter.h"
#include "views/ViewParams.h"
#include "views/WatchedSeats.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QToolButton>

#include <vector>

// Mode switching and drill-down routing: which view fills the left grid in each mode, which detail
// views follow a clicked row, and where a search looks.

using namespace FormLHB;

void TFormLHB::RunMode(QToolButton *sender)
{
    // Tag 10 means recompute the current mode; any other tag is a mode number and becomes ToolTag.
    const int tag = sender->property("tag").toInt();
    PanelChart->Invalidate();
    if (tag != 10) {
        ToolTag = tag;
        SkinKit.SetToolButtonColor(sender, Active, Idle);
        for (TGridView *g : {GridLeft, GridTop, GridBottom}) {
            ClearGrid(g->Grid, 1, 0);
            g->Refresh();
        }
        // Only a form that is shown takes focus into its left grid.
        if (isVisible())
            GridLeft->setFocus();
    } else {
        // A recomputation starts from empty rows, so that no stale rows stay under a new header;
        // the columns keep their widths.
        for (TGridView *g : {GridLeft, GridTop, GridBottom}) {
            ClearGrid(g->Grid, 0, 0);
            g->Refresh();
        }
    }
    // Only mode 1 gives the detail grids a fill column (column 1); -1 turns it off in every other
    // mode.
    GridTop->SetFillColumn(ToolTag == 1 ? 1 : -1);
    GridBottom->SetFillColumn(ToolTag == 1 ? 1 : -1);

    const TViewParams p = Params();
    switch (ToolTag) {
    case 1:
        ShowGrid1(Stock, p, GridLeft->Grid, Gauge());
        break;
    case 2:
        // The choice list is refilled only when the mode-2 button itself was pressed, so a
        // recomputation with tag 10 keeps the index the user chose for ShowGrid2.
        if (sender == ModeButton(2))
            SkinKit.FillComboBox(ComboChoice, QStringLiteral("活跃席位,强势活跃席位,避险活跃席位"));
        ShowGrid2(Stock, p, ComboChoice->currentIndex(), GridLeft->Grid, Gauge());
        break;
    case 3:
        ShowGrid3(Stock, p, GridLeft->Grid, Gauge());
        break;
    case 4:
        ShowGrid4(Stock, p, AttentionList(Json.O(QStringLiteral("run.lhb.attention")), Stock.YybCount()), GridLeft->Grid, Gauge());
        break;
    case 5:
        // Mode 5 fills the left and bottom grids together and reports no progress.
        ShowGrid5(Stock, p, GridLeft->Grid, GridBottom->Grid);
        break;
    case 6: {
        // Mode 6 empties the choice list, which it hides anyway. It uses the stored filter scheme,
        // or an empty object when none is stored, and today's date instead of the date in the
        // parameters.
        SkinKit.FillComboBox(ComboChoice, QString());
        const JsonValue *scheme = Json.O(QStringLiteral("run.lhb.filter"));
        ShowGrid6(Stock, scheme ? *scheme : JsonValue::object(), AttentionList(Json.O(QStringLiteral("run.lhb.attention")), Stock.YybCount()),
                  QDate::currentDate(), GridLeft->Grid, Gauge());
        break;
    }
    case 7:
        ShowGrid7(Stock, p, GridLeft->Grid, Gauge());
        break;
    }
    GridLeft->Refresh();
    // Mode 5's bottom grid is already filled, so it is only repainted; every other mode drills
    // down from the left grid's current row.
    if (ToolTag == 5)
        GridBottom->Refresh();
    else
        GridClick(GridLeft);

    // Which controls the mode shows; the visible ones keep their order at the end of the left group.
    ComboChoice->setVisible(ToolTag == 2);
    EditDate->setVisible(In(ToolTag, {1, 2, 3, 4, 5, 7}));
    EditDay->setVisible(In(ToolTag, {1, 2, 3, 4, 7}));
    ButtonOk->setVisible(In(ToolTag, {1, 2, 3, 4, 5, 7}));
    ButtonAttention->setVisible(ToolTag == 4);
    ButtonFilter->setVisible(ToolTag == 6);
    for (QWidget *w : std::initializer_list<QWidget *>{ComboChoice, EditDate, EditDay, ButtonOk})
        if (!w->isHidden())
            ToolBar->MoveToLeftEnd(w);
    // RunMode only hides the attention checklist when leaving mode 4; nothing here shows it.
    if (ToolTag != 4)
        CheckListAttention->hide();
    PanelTop->setVisible(ToolTag != 5);
    // The left panel takes half the form's width in mode 5 and the PanelScale share otherwise: a
    // form 1200 pixels wide gives it 600 in mode 5.
    TAlignLayout::Of(this)->SetExtent(PanelLeft, int(width() * (ToolTag == 5 ? 0.5 : PanelScale)));
    FollowChart(GridLeft);
}

int TFormLHB::CodeOf(const TGridView *grid) const
{
    // Row 0 holds the captions, so a header row or no selection gives -1. The column is found by
    // caption, not position, and a view without that caption also gives -1.
    const int row = grid->Row();
    const int col = IndexOfComma(grid->Grid.RowText(0), QStringLiteral("代码"));
    if (row < 1 || col < 0)
        return -1;
    return Stock.CodeIndex(grid->Grid.Cell(col, row));
}

int TFormLHB::SeatOf(const TGridView *grid) const
{
    const int row = grid->Row();
    const int col = IndexOfComma(grid->Grid.RowText(0), QStringLiteral("席位名称"));
    if (row < 1 || col < 0)
        return -1;
    const QString name = grid->Grid.Cell(col, row);
    const int yId = Stock.YybIndex(name);
    // An exact name match wins; an empty name returns the lookup result as it is, without the
    // blank-stripping scan.
    if (yId >= 0 || name.isEmpty())
        return yId;
    // The lists show seat names stripped of blanks: such a name still finds its seat.
    const QString stripped = StripText(name);
    // A linear scan over all seats that strips each name; the first equal name is returned.
    for (int y = 0; y < Stock.YybCount(); ++y)
        if (StripText(Stock.YybName(y)) == stripped)
            return y;
    return -1;
}

void TFormLHB::GridClick(TGridView *sender)
{
    const TViewParams p = Params();
    const int cDay = DetailDayCount();
    if (sender == GridLeft) {
        // In mode 5 the bottom grid belongs to the left view, so it is not cleared.
        if (ToolTag != 5) {
            ClearGrid(GridTop->Grid, 0, 0);
            ClearGrid(GridBottom->Grid, 0, 0);
        }
        switch (ToolTag) {
        case 1:
            ShowGrid11(Stock, p, CodeOf(GridLeft), GridTop->Grid, GridBottom->Grid);
            GridTop->Refresh();
            GridBottom->Refresh();
            break;
        case 2:
        case 4:
        case 6: {
            // In seat modes the left row is a seat, and the top grid gets its stocks over the
            // detail day count. A found seat chains to the top grid's click, so the bottom shows
            // the top grid's current stock for that seat.
            const int yId = SeatOf(GridLeft);
            ShowGrid21(Stock, p, yId, cDay, GridTop->Grid);
            GridTop->Refresh();
            if (yId >= 0)
                GridClick(GridTop);
            else
                GridBottom->Refresh();
            if (ToolTag == 4)
                SelectSeatInList();
            break;
        }
        case 3:
        case 7:
            // In stock modes the left row is a stock, and its seats go to the top grid. The
            // chained click fills the bottom for that stock and the top grid's seat.
            ShowGrid31(Stock, p, CodeOf(GridLeft), GridTop->Grid);
            GridTop->Refresh();
            GridClick(GridTop);
            break;
        default:
            break;
        }
    } else if (sender == GridTop) {
        // The bottom grid always shows one stock with one seat, but which grid holds the code and
        // which the seat depends on the mode, so the two calls swap CodeOf and SeatOf.
        if (In(ToolTag, {2, 4, 6})) {
            ClearGrid(GridBottom->Grid, 0, 0);
            ShowGrid211(Stock, p, CodeOf(GridTop), SeatOf(GridLeft), cDay, GridBottom->Grid);
            GridBottom->Refresh();
        } else if (In(ToolTag, {3, 7})) {
            ClearGrid(GridBottom->Grid, 0, 0);
            ShowGrid211(Stock, p, CodeOf(GridLeft), SeatOf(GridTop), cDay, GridBottom->Grid);
            GridBottom->Refresh();
        }
    }
    // A chained click runs FollowChart for the top grid first, then for the grid that was clicked.
    FollowChart(sender);
}

void TFormLHB::Search(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return;
    // Modes outside 1 to 7 search no column and end with the not-found message.
    std::vector<int> columns;
    if (ToolTag == 1)
        columns = {2, 3};
    else if (In(ToolTag, {2, 4, 6}))
        columns = {1};
    else if (In(ToolTag, {3, 5, 7}))
        columns = {1, 2};
    // The same text again, on the same rows, moves on to the next match and round to the first.
    const bool again = s == m_lastSearch && GridLeft->Generation() == m_lastSearchGeneration;
    m_lastSearch = s;
    m_lastSearchGeneration = GridLeft->Generation();
    const TStringGrid &g = GridLeft->Grid;
    for (int col : columns) {
        int first = 0, next = 0;
        // The scan stops at the first usable row. On a new search that is the first match; on a
        // repeated one it is the first match below the current row. With matches in rows 3 and 7
        // and row 7 selected, a repeat finds no next match and wraps to 3.
        for (int r = 1; r < g.RowCount() && !next; ++r)
            if (g.Cell(col, r).contains(s, Qt::CaseSensitive)) {
                if (!first)
                    first = r;
                if (!again || r > GridLeft->Row())
                    next = r;
            }
        // A later column is searched only when this one has no match at all; matching is
        // case-sensitive.
        if (first) {
            GridLeft->SetRow(next ? next : first);
            return;
        }
    }
    SkinKit.ShowInfo(Json.S(QStringLiteral("msg.search")));
}

std::pair<int, int> TFormLHB::LookupColumns() const
{
    // Returns the code and name columns of the current mode, with -1 where the mode has none; seat
    // modes have only a name column. The pairs match the columns Search uses.
    if (ToolTag == 1)
        return {2, 3};
    if (In(ToolTag, {2, 4, 6}))
        return {-1, 1};
    if (In(ToolTag, {3, 5, 7}))
        return {1, 2};
    return {-1, -1};
}

std::vector<TSearchHit> TFormLHB::SearchHits(const QString &text, int max)
{
    const auto [code, name] = LookupColumns();
    if (code < 0 && name < 0)
        return {};
    return GridSearchHits(GridLeft, code, name, text, max);
}

QString TFormLHB::SearchPick(const TSearchHit &hit)
{
    const auto [code, name] = LookupColumns();
    // FindRow gives 0 when no row matches, so the selection then stays where it is.
    if (const int row = GridLeft->FindRow(code, name, hit.code, hit.name))
        GridLeft->SetRow(row);
    // Enter with this text in the box moves on to the next row that holds it.
    m_lastSearch = hit.code.isEmpty() ? hit.name : hit.code;
    m_lastSearchGeneration = GridLeft->Generation();
    return m_lastSearch;
}
