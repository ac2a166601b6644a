/*
 * Implements the chart panel and the seat window's part in it. TFormLHB creates the panel hidden,
 * with a bottom splitter, and shows it with the checkable "图表" button. FollowChart turns the
 * current mode's selected rows into a TChartFocus. The panel stores that focus and recomputes only
 * the visible page, and only when that page's stock, seat or period differs from what it last
 * drew, as m_chartDone and m_studyDone record. Invalidate clears both records, so the next Update
 * draws again.
 */
#include "frmLHB_Chart.h"

#include "data/Stock.h"
#include "forms/frmLHB.h"
#include "forms/frmLHB_Parts.h"
#include "forms/frmLHB_Study.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "kit/StockChartView.h"
#include "text/Gbk.h"
#include "views/StockChart.h"

#include <QDateEdit>
#include <QStackedWidget>
#include <QToolButton>

using namespace FormLHB;

namespace {

bool SameParams(const TViewParams &a, const TViewParams &b)
{
    // Two periods are the same when their end date and day count match.
    return a.EndDate == b.EndDate && a.Days == b.Days;
}

} // namespace

TLhbChartPanel::TLhbChartPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelChart"));
    setAttribute(Qt::WA_StyledBackground);
    Bar = SkinKit.CreateToolBar(this);
    Bar->setObjectName(QStringLiteral("ChartBar"));
    ButtonStock = SkinKit.CreateToolButton(Bar, QStringLiteral("个股K线"), TAlign::Left);
    ButtonStock->setObjectName(QStringLiteral("ButtonChartStock"));
    ButtonStock->setToolTip(QStringLiteral("所选股票在时段前后的日K线、上榜日和所选席位的买卖"));
    ButtonStudy = SkinKit.CreateToolButton(Bar, QStringLiteral("席位跟踪研究"), TAlign::Left);
    ButtonStudy->setObjectName(QStringLiteral("ButtonChartStudy"));
    ButtonStudy->setToolTip(QStringLiteral("所选席位在时段内净买入、净卖出之后1至20根K线的收益"));
    connect(ButtonStock, &QToolButton::clicked, this, [this]() { ShowPage(0); });
    connect(ButtonStudy, &QToolButton::clicked, this, [this]() { ShowPage(1); });

    Pages = new QStackedWidget(this);
    TAlignLayout::Of(this)->AddAligned(Pages, TAlign::Client);
    Chart = new TStockChartView(Pages);
    Study = new TSeatStudyPanel(Pages);
    Pages->addWidget(Chart);
    Pages->addWidget(Study);
    ShowPage(0);
}

int TLhbChartPanel::Page() const
{
    return Pages->currentIndex();
}

void TLhbChartPanel::ShowPage(int page)
{
    // Any page other than 1 falls back to the chart page. The buttons are recoloured and the new
    // page is brought up to date.
    Pages->setCurrentIndex(page == 1 ? 1 : 0);
    SkinKit.SetToolButtonColor(page == 1 ? ButtonStudy : ButtonStock, Active, Idle);
    Update();
}

void TLhbChartPanel::Follow(const TChartFocus &focus)
{
    // The focus is stored even while the panel is hidden. showEvent calls Update, so the panel
    // catches up when it is shown.
    m_focus = focus;
    Update();
}

void TLhbChartPanel::Invalidate()
{
    m_chartDone.reset();
    m_studyDone.reset();
}

void TLhbChartPanel::showEvent(QShowEvent *e)
{
    QFrame::showEvent(e);
    Update();
}

void TLhbChartPanel::Update()
{
    if (!isVisible())
        return;
    if (Page() == 0) {
        // The chart page depends on the stock, the seat and the period. The study page ignores the
        // stock, so a new stock with the same seat redraws nothing there.
        if (!m_chartDone || m_chartDone->cId != m_focus.cId || m_chartDone->yId != m_focus.yId
            || !SameParams(m_chartDone->Params, m_focus.Params))
            ShowChart();
    } else if (!m_studyDone || m_studyDone->yId != m_focus.yId || !SameParams(m_studyDone->Params, m_focus.Params)) {
        // The focus is recorded before the study runs, so the same selection does not start the
        // study again.
        m_studyDone = m_focus;
        Study->ShowSeat(m_focus.yId, m_focus.Params);
    }
}

void TLhbChartPanel::ShowChart()
{
    // Recorded before the stock check, so an invalid stock puts up the message once rather than on
    // every Update.
    m_chartDone = m_focus;
    const int cId = m_focus.cId;
    if (cId < 0 || cId >= Stock.CodeCount()) {
        Chart->Clear(QStringLiteral("选中一只股票后显示它的日K线：每日龙虎榜、活跃股票、买卖意愿分析、资金净买中左侧的股票，"
                                    "龙头席位、关注席位、席位筛选器中上方的股票"));
        return;
    }
    // A seat id out of range becomes -1: the chart is drawn without any seat's trades and with an
    // empty seat caption.
    const int yId = m_focus.yId >= 0 && m_focus.yId < Stock.YybCount() ? m_focus.yId : -1;
    const QString title = Stock.CodeText(cId) + QLatin1Char(' ') + Stock.NameText(cId);
    Chart->SetChart(StockChart(Stock, m_focus.Params, cId, yId), title, yId >= 0 ? StripText(Stock.YybName(yId)) : QString());
}

// The seat window's share: the tool bar button, the panel below the grids with its splitter, and the
// selection the panel follows.

void TFormLHB::CreateChartPanel()
{
    // The divider and the checkable button are added at the right of the tool bar, after the
    // controls the constructor put there.
    SkinKit.CreateDivider(ToolBar, TAlign::Right)->setFixedWidth(10);
    ButtonChart = SkinKit.CreateToolButton(ToolBar, QStringLiteral("图表"), TAlign::Right);
    ButtonChart->setObjectName(QStringLiteral("ButtonChart"));
    ButtonChart->setCheckable(true);
    ButtonChart->setToolTip(QStringLiteral("显示或隐藏图表：所选股票的日K线与上榜日，所选席位的跟踪研究"));
    ButtonChart->setStatusTip(ButtonChart->toolTip());
    connect(ButtonChart, &QToolButton::toggled, this, &TFormLHB::ShowChartPanel);
    PanelChart = new TLhbChartPanel(this);
    TAlignLayout::Of(this)->AddAligned(PanelChart, TAlign::Bottom);
    PanelChart->hide();
    // The splitter is hidden together with the panel. ShowChartPanel shows or hides both.
    m_chartSplitter = SkinKit.CreateSplitter(this, TAlign::Bottom);
    m_chartSplitter->hide();
    // The grids above keep their proportions: the upper right grid half of the right panel.
    connect(m_chartSplitter, &TSkinSplitter::Moved, this, &TFormLHB::FormResize);
    // The intention view's two lists both name stocks: a click on either shows its stock, also on the
    // row that is current already (which raises no row change).
    for (TGridView *g : {GridLeft, GridBottom})
        connect(g, &QAbstractItemView::clicked, this, [this, g]() {
            // Only mode 5 follows plain clicks. The other modes follow their selection through
            // other paths.
            if (ToolTag == 5)
                FollowChart(g);
        });
}

void TFormLHB::ShowChartPanel(bool on)
{
    auto *layout = TAlignLayout::Of(this);
    // The first showing gives the panel half the window height, with at least 160 px: a 500 px
    // window gives 250, a 200 px window gives 160. Later showings keep whatever the splitter has
    // left.
    if (on && !m_chartSized) {
        layout->SetExtent(PanelChart, qMax(160, height() / 2));
        m_chartSized = true;
    }
    m_chartSplitter->setVisible(on);
    PanelChart->setVisible(on);
    // The layout is settled at once, so that FormResize reads PanelRight's new height when it
    // halves it.
    layout->invalidate();
    layout->activate();
    FormResize();
    if (on)
        FollowChart(nullptr);
}

void TFormLHB::FollowChart(TGridView *sender)
{
    if (!PanelChart)
        return;
    TChartFocus focus;
    // Mode 5 is a one-day view, so its period gets a day count of 0.
    focus.Params = TViewParams{EditDate->date(), ToolTag == 5 ? 0 : DetailDayCount()};
    // The intention lists name their stocks under 股票代码; the others under 代码.
    const auto stockOf = [this](const TGridView *g) {
        const int c = CodeOf(g);
        // CodeOf is tried first. Only when it gives a negative for a data row (row 1 or later) is
        // the "股票代码" column looked up. Row 0 or no row keeps CodeOf's result.
        return c >= 0 || g->Row() < 1 ? c : Stock.CodeIndex(g->CurrentText(QStringLiteral("股票代码")));
    };
    // Which grid names the stock and which names the seat depends on the mode. The placeholder
    // text in ShowChart names the same grids.
    switch (ToolTag) {
    case 1:
        focus.cId = stockOf(GridLeft);
        break;
    case 2:
    case 4:
    case 6:
        focus.cId = stockOf(GridTop);
        focus.yId = SeatOf(GridLeft);
        break;
    case 3:
    case 7:
        focus.cId = stockOf(GridLeft);
        focus.yId = SeatOf(GridTop);
        break;
    case 5:
        // The list clicked last, or the one with the focus when the panel is shown.
        focus.cId = stockOf(sender == GridBottom || (!sender && GridBottom->hasFocus()) ? GridBottom : GridLeft);
        break;
    default:
        // Any other tag leaves both ids at -1, so the chart page shows its placeholder.
        break;
    }
    PanelChart->Follow(focus);
}
