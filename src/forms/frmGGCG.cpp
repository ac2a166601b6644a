/*
 * Builds the holdings window: a change list on top and buy and sell rankings below, each a
 * TGridView painted through THoldingsDelegate and filled from a web request. A one-second timer
 * fetches, in turn, each grid that still lacks data and stops for good at the first failed fetch.
 * Search, SearchHits and SearchPick let the main window's search box find rows by code or name
 * across all three grids. FormResize keeps the top panel at half the height and splits the bottom
 * evenly whenever the window is shown or resized.
 */
#include "frmGGCG.h"

#include "app/Json.h"
#include "kit/AmountUnit.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "net/Holdings.h"
#include "net/HoldingsLook.h"
#include "net/Http.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Seconds without data after which a list request is given up.
constexpr int FetchTimeout = 5;

QColor ToColor(const TRgb &c)
{
    return QColor(c.r, c.g, c.b);
}

// Paints the data cells of a holdings grid by the holdings window's rules.
class THoldingsDelegate : public QStyledItemDelegate
{
public:
    explicit THoldingsDelegate(TGridView *view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TStringGrid &g = m_view->Grid;
        const int col = index.column();
        // Grid row 0 holds the captions and is not in the model, so model row 0 is grid row 1.
        const int row = index.row() + 1;
        // An empty row is never drawn as selected, even when the view's current row points at it.
        const bool selected = m_view->Row() == row && !m_view->EmptyRow(row);
        const THoldingsLook look =
            HoldingsCellLook(g.Cell(col, 0), g.Cell(col, row), row, false, selected, m_view->AmountUnit());
        painter->save();
        // When the look asks for no background, nothing is filled and the view's own background
        // shows through.
        if (look.paintBackground)
            painter->fillRect(option.rect, ToColor(look.background));
        painter->setPen(ToColor(look.color));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(4, 0, -4, 0),
                          (look.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, look.text);
        painter->restore();
        // Reports the painted text's width after painting so the view can widen the column to fit
        // it.
        m_view->Widen(col, option.fontMetrics.horizontalAdvance(look.text));
    }

private:
    TGridView *m_view;
};

} // namespace

TFormGGCG::TFormGGCG(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormGGCG"));
    setWindowTitle(QStringLiteral("高管持股"));
    setProperty("tag", 4);
    setProperty("mdiChild", true);
    SkinKit.ApplyFormSkin(this);

    PanelTop = SkinKit.CreatePanel(this, TAlign::Top);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    SkinKit.CreateSplitter(this, TAlign::Top);
    PanelBottom = SkinKit.CreatePanel(this, TAlign::Client);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));

    PanelBottomLeft = SkinKit.CreatePanel(PanelBottom, TAlign::Left);
    PanelBottomLeft->setObjectName(QStringLiteral("PanelBottomLeft"));
    PanelBottomLeft->setFrameShape(QFrame::NoFrame);
    SkinKit.CreateSplitter(PanelBottom, TAlign::Left);
    PanelBottomRight = SkinKit.CreatePanel(PanelBottom, TAlign::Client);
    PanelBottomRight->setObjectName(QStringLiteral("PanelBottomRight"));
    PanelBottomRight->setFrameShape(QFrame::NoFrame);

    GridTop = AddGrid(PanelTop, QStringLiteral("董监高及相关人员持股变动明细"), QStringLiteral("GridTop"));
    GridTop->Grid.SetColCount(15);
    GridTop->Grid.SetRowText(0, HoldingsChangeCaptions());

    GridBottomLeft = AddGrid(PanelBottomLeft, QStringLiteral("高管净增持排行榜"), QStringLiteral("GridBottomLeft"));
    GridBottomLeft->Grid.SetColCount(8);
    GridBottomLeft->Grid.SetRowText(0, HoldingsRankingCaptions());

    GridBottomRight = AddGrid(PanelBottomRight, QStringLiteral("高管净减持排行榜"), QStringLiteral("GridBottomRight"));
    // The sell ranking copies the buy ranking's column count and caption row, so both rankings
    // share one layout.
    const TStringGrid &left = GridBottomLeft->Grid;
    GridBottomRight->Grid.SetColCount(left.ColCount());
    for (int c = 0; c < left.ColCount(); ++c)
        GridBottomRight->Grid.SetCell(c, 0, left.Cell(c, 0));

    for (TGridView *g : {GridTop, GridBottomLeft, GridBottomRight}) {
        g->Refresh();
        g->EnableFeatures(GridFeature::All);
        // Captions get the amount unit; data cells show the same text the delegate paints for an
        // unselected cell.
        g->SetShownText([](const QString &caption, const QString &text, int row, TAmountUnit unit) {
            return row == 0 ? AmountCaption(caption, unit) : HoldingsCellLook(caption, text, row, false, false, unit).text;
        });
    }
    TGridView::LinkGrids({GridTop, GridBottomLeft, GridBottomRight});

    // The amount unit, beside the change list's title.
    auto *title = findChild<QLabel *>(QStringLiteral("GridTopLabel"));
    // The layout sits on the title label itself, so the stretch pushes the unit choice to the
    // label's right end.
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 4, 0);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("金额单位 ")));
    ComboUnit = new QComboBox;
    ComboUnit->setObjectName(QStringLiteral("ComboUnit"));
    ComboUnit->setToolTip(QStringLiteral("金额单位"));
    row->addWidget(ComboUnit);
    TAmountUnits::LinkChoice(ComboUnit);
    // The label is made at least as tall as the combo box so the box is not clipped.
    title->setMinimumHeight(ComboUnit->sizeHint().height());

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TFormGGCG::TimerTimer);
    Timer->start();
}

TGridView *TFormGGCG::AddGrid(QFrame *panel, const QString &caption, const QString &objectName)
{
    QLabel *label = SkinKit.CreateLabel(panel, caption, TAlign::Top, 0, 0, 0);
    label->setObjectName(objectName + QStringLiteral("Label"));
    TGridView *grid = SkinKit.CreateGrid(panel);
    grid->setObjectName(objectName);
    grid->setItemDelegate(new THoldingsDelegate(grid));
    grid->SetExportName([caption]() { return caption + u'_' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); });
    return grid;
}

void TFormGGCG::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormResize();
}

void TFormGGCG::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A resize before the first show is skipped; showEvent lays out the panels then.
    if (isVisible())
        FormResize();
}

void TFormGGCG::FormResize()
{
    // Upper half for the change list, the lower half split evenly between the rankings.
    TAlignLayout *layout = TAlignLayout::Of(this);
    // A 700-pixel-high window gives the top panel 350; qMax keeps the extent at least 1 in a tiny
    // window.
    layout->SetExtent(PanelTop, qMax(1, height() / 2));
    layout->activate();
    // Six pixels are taken off before halving: a bottom panel 1006 pixels wide gives the left
    // ranking 500.
    TAlignLayout::Of(PanelBottom)->SetExtent(PanelBottomLeft, qMax(1, (PanelBottom->contentsRect().width() - 6) / 2));
}

bool TFormGGCG::Loaded(const TGridView *grid)
{
    // With row 0 for captions, a grid of two rows or fewer counts as unloaded and is requested
    // again on a later tick.
    return grid->Grid.RowCount() > 2;
}

bool TFormGGCG::Fetch(TGridView *grid, const THoldingsList &list)
{
    const QString url = HoldingsUrl(Json.S(QStringLiteral("url.ggcg")), list.m, list.r);
    // The guard is taken before the request, which may wait up to FetchTimeout seconds, because
    // the window can be destroyed meanwhile and its members must not be touched after that.
    QPointer<TFormGGCG> self(this);
    const QString text = HttpGet(url, QString(), FetchTimeout);
    if (!self)
        return false; // the window went away while the request was waiting
    // Empty reports success without refreshing, so the grid stays unloaded and is requested again
    // on the next tick; only Failed ends the fetching.
    switch (FillHoldings(text, grid->Grid)) {
    case THoldingsFill::Failed:
        SkinKit.ShowInfo(Json.S(QStringLiteral("msg.error")));
        return false;
    case THoldingsFill::Filled:
        grid->Refresh();
        return true;
    case THoldingsFill::Empty:
        return true;
    }
    // Reached only for a value outside the three listed cases.
    return true;
}

void TFormGGCG::TimerTimer()
{
    // A tick inside another computation's progress waits for the next one: the fetch would let user
    // input (a click that closes that computation's window) run in the middle of it.
    if (SkinKit.Pumping > 0)
        return;
    // Stopped while the requests wait so ticks cannot stack up; it starts again only once every
    // grid is loaded or fetched without failure.
    Timer->stop();
    const struct {
        TGridView *grid;
        const THoldingsList &list;
    } lists[] = {
        {GridTop, HoldingsChangeList()},
        {GridBottomLeft, HoldingsBuyRanking()},
        {GridBottomRight, HoldingsSellRanking()},
    };
    // Checked after a failed fetch because the window may have been destroyed during the request.
    QPointer<TFormGGCG> self(this);
    for (const auto &l : lists) {
        if (!Loaded(l.grid)) {
            SkinKit.ShowStatus(l.list.status);
            if (!Fetch(l.grid, l.list)) {
                // Stopped for good: the status text stays and the timer is not started again.
                if (self)
                    m_failed = true;
                return;
            }
        }
        // The status text is cleared after each grid, whether it was fetched now or already
        // loaded.
        SkinKit.ShowStatus(QString());
    }
    Timer->start();
}

void TFormGGCG::Search(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return;
    bool found = false;
    // Each grid continues below its own selected row; the selected row itself is not matched.
    for (TGridView *g : {GridTop, GridBottomLeft, GridBottomRight}) {
        const TStringGrid &grid = g->Grid;
        // With no selection (row 0 or less) the scan starts at row 1; each grid stops at its first
        // match, and a grid with no match keeps its selection.
        for (int r = qMax(1, g->Row() + 1); r < grid.RowCount(); ++r)
            if (grid.RowText(r).contains(s, Qt::CaseSensitive)) {
                g->SetRow(r);
                found = true;
                break;
            }
    }
    if (!found) {
        // Only when no grid matched do all three go back to their first data row, so the next
        // search starts from the top.
        for (TGridView *g : {GridTop, GridBottomLeft, GridBottomRight})
            g->SetRow(1);
        SkinKit.ShowInfo(Json.S(QStringLiteral("msg.search")));
    }
}

std::vector<TSearchHit> TFormGGCG::SearchHits(const QString &text, int max)
{
    std::vector<TSearchHit> hits;
    // A code already taken from an earlier grid is dropped, so a stock in both the change list and
    // a ranking is listed once, with the change list's entry.
    QSet<QString> seen;
    for (TGridView *g : {GridTop, GridBottomLeft, GridBottomRight}) {
        const TStringGrid &grid = g->Grid;
        for (const TSearchHit &h : GridSearchHits(g, grid.ColumnOf(QStringLiteral("代码")), grid.ColumnOf(QStringLiteral("名称")), text, max))
            if (!seen.contains(h.code)) {
                seen.insert(h.code);
                hits.push_back(h);
            }
    }
    // The lists' own best come first in each; across them, a better kind of match goes first.
    std::stable_sort(hits.begin(), hits.end(), [&text](const TSearchHit &a, const TSearchHit &b) {
        // Kind 0 is an exact code, 1 a code prefix, 2 anything else; for text "600", a hit with
        // code "600519" (kind 1) moves before a name match (kind 2), and stable_sort keeps grid
        // order within a kind.
        auto kind = [&text](const TSearchHit &h) { return h.code == text ? 0 : h.code.startsWith(text) ? 1 : 2; };
        return kind(a) < kind(b);
    });
    // Each grid may add up to max hits, so up to three times max are gathered before cutting back
    // to max.
    if (int(hits.size()) > max)
        hits.resize(size_t(max));
    return hits;
}

QString TFormGGCG::SearchPick(const TSearchHit &hit)
{
    // FindRow gives 0 when there is no match; every grid that holds the hit moves its selection to
    // it.
    for (TGridView *g : {GridTop, GridBottomLeft, GridBottomRight})
        if (const int row = g->FindRow(g->Grid.ColumnOf(QStringLiteral("代码")), g->Grid.ColumnOf(QStringLiteral("名称")), hit.code, hit.name))
            g->SetRow(row);
    return hit.code;
}
