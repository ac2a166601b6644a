/*
 * Builds the seat study panel. It holds two tables of what followed the seat's net buys and net
 * sells, a caption with the seat and period, the success settings and the average return path
 * chart. ShowSeat stores the seat and parameters and calls Compute, which runs SeatStudy with the
 * panel's options and refills every part. Editing either setting stores the options through Json
 * and recomputes. Compute guards against reentry, because the study's progress can deliver further
 * events while it runs.
 */
#include "frmLHB_Study.h"

#include "app/Config.h"
#include "app/Json.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "forms/frmLHB_Parts.h"
#include "kit/GridView.h"
#include "kit/PathChartView.h"
#include "kit/Skin.h"
#include "text/Gbk.h"
#include "views/LhbSettings.h"

#include <QHeaderView>

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Tooltip text on how the returns are computed, with the few-trades threshold put in for %1.
const QString Honest = QStringLiteral(
    "收益按收盘价计算：上榜日（无日线时取之前最近一日）收盘到其后第 N 根K线收盘，未计佣金、印花税和滑点等交易成本。\n"
    "卖出一侧的数字已反号：卖出后下跌记为正。样本少于 %1 笔的持有周期以灰色显示，仅供参考。")
                          .arg(StudyFewTrades);

QLabel *Caption(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #dddd00; padding: 1px 0px;"));
    return l;
}

QString SuccessText(const QString &side, const TStudySide &s)
{
    // A side with no success sample shows a dash instead of a rate.
    const QString text = s.SuccessSample > 0
        ? QStringLiteral("%1成功 %2/%3 笔 = %4%").arg(side).arg(s.Successes).arg(s.SuccessSample).arg(StudyFigure(s.SuccessRate))
        : QStringLiteral("%1成功 -（无样本）").arg(side);
    // Grey applies whenever the sample is under StudyFewTrades, zero included; otherwise the buy
    // side is red and the sell side cyan. With 6 successes out of 8 the text reads 6/8 and is
    // grey, since 8 < 10.
    const char *color = s.SuccessSample < StudyFewTrades ? "#6e6e6e" : side == u"买入" ? "#dd0000" : "#00dddd";
    // The text is HTML-escaped because the label renders rich text.
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(color), text.toHtmlEscaped());
}

} // namespace

TSeatStudyPanel::TSeatStudyPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("SeatStudy"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(8);

    auto *tables = new QVBoxLayout;
    tables->setSpacing(0);
    // Each grid in a box of its own, where the kit places it.
    const auto boxedGrid = [this]() { return SkinKit.CreateGrid(new QWidget(this)); };
    LabelBuys = Caption(this, QStringLiteral("净买入后"));
    GridBuys = boxedGrid();
    LabelSells = Caption(this, QStringLiteral("净卖出后（卖出后下跌记为正）"));
    GridSells = boxedGrid();
    for (auto [label, grid, name, side] : {std::tuple{LabelBuys, GridBuys, "GridStudyBuys", u"净买入后"},
                                           {LabelSells, GridSells, "GridStudySells", u"净卖出后"}}) {
        grid->setObjectName(QLatin1String(name));
        // A row is muted when its column 1 reads as an integer under StudyFewTrades; a non-numeric
        // cell reads as 0 and is muted too.
        grid->SetMutedRows([grid = grid](int r) { return grid->Grid.Cell(1, r).toInt() < StudyFewTrades; });
        grid->setSelectionMode(QAbstractItemView::NoSelection); // a table to read, not a list to pick from
        grid->EnableFeatures(GridFeature::Copy);
        // The export name is built at export time from the seat and period shown then.
        grid->SetExportName([this, side = QString::fromUtf16(side)]() {
            return QStringLiteral("席位跟踪研究-%1-%2_%3_%4天")
                .arg(StripText(Stock.YybName(m_yId)), side, m_params.EndDate.toString(QStringLiteral("yyyy-MM-dd")),
                     QString::number(m_params.Days));
        });
        // The table's columns side by side without scrolling: as wide as its captions need.
        StudyGrid(TStudySide(), grid->Grid);
        const QFontMetrics fm(grid->horizontalHeader()->font());
        // The empty study supplies the captions before any seat is shown. The width is 16 plus
        // each caption's advance plus 9: three captions 40 pixels wide give 16 + 3 × 49 = 163.
        int width = 16;
        for (int c = 0; c < grid->Grid.ColCount(); ++c)
            width += fm.horizontalAdvance(grid->Grid.Cell(c, 0)) + 9;
        // The fixed width goes on the grid's box, which the layout holds, and on its label, so the
        // two line up.
        grid->parentWidget()->setFixedWidth(width);
        label->setFixedWidth(width);
        tables->addWidget(label);
        tables->addWidget(grid->parentWidget(), 1);
    }
    row->addLayout(tables, 0);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    LabelSeat = new QLabel(this);
    LabelSeat->setObjectName(QStringLiteral("LabelStudySeat"));
    LabelSeat->setWordWrap(true);
    right->addWidget(LabelSeat);
    auto *settings = new QHBoxLayout;
    settings->setSpacing(4);
    const TStudyOptions stored = StoredStudyOptions(Json);
    EditBars = new QSpinBox(this);
    EditBars->setObjectName(QStringLiteral("EditStudyBars"));
    // The horizon runs from 1 to StudyPathBars bars; both fields start from the stored options.
    EditBars->setRange(1, StudyPathBars);
    EditBars->setValue(stored.SuccessBars);
    EditPercent = new QDoubleSpinBox(this);
    EditPercent->setObjectName(QStringLiteral("EditStudyPercent"));
    EditPercent->setRange(0, 100);
    EditPercent->setDecimals(2);
    EditPercent->setSingleStep(0.5);
    EditPercent->setValue(stored.SuccessPercent);
    settings->addWidget(new QLabel(QStringLiteral("成功标准："), this));
    settings->addWidget(EditBars);
    settings->addWidget(new QLabel(QStringLiteral("根K线后收盘涨幅 ≥"), this));
    settings->addWidget(EditPercent);
    settings->addWidget(new QLabel(QStringLiteral("%（卖出看跌幅；只用于本面板）"), this));
    settings->addStretch(1);
    right->addLayout(settings);
    LabelSuccess = new QLabel(this);
    LabelSuccess->setObjectName(QStringLiteral("LabelStudySuccess"));
    LabelSuccess->setTextFormat(Qt::RichText);
    right->addWidget(LabelSuccess);
    PathChart = new TPathChartView(this);
    right->addWidget(PathChart, 1);
    row->addLayout(right, 1);

    // These are connected after the stored values are set, so loading those values neither stores
    // nor recomputes.
    connect(EditBars, &QSpinBox::valueChanged, this, &TSeatStudyPanel::OptionsChanged);
    connect(EditPercent, &QDoubleSpinBox::valueChanged, this, &TSeatStudyPanel::OptionsChanged);
    // The panel's tooltip says how the figures are made; every part without its own tip shows it.
    for (QWidget *w : std::initializer_list<QWidget *>{this, GridBuys, GridSells, LabelBuys, LabelSells, LabelSuccess, PathChart})
        w->setToolTip(Honest);
    // A grid's cell area is its viewport widget, which takes tooltip events of its own.
    for (TGridView *g : {GridBuys, GridSells})
        g->viewport()->setToolTip(Honest);
    // The panel starts with no seat and shows the hint.
    ShowSeat(-1, {});
}

TStudyOptions TSeatStudyPanel::Options() const
{
    TStudyOptions o;
    o.SuccessBars = EditBars->value();
    o.SuccessPercent = EditPercent->value();
    return o;
}

void TSeatStudyPanel::OptionsChanged()
{
    StoreStudyOptions(Json, Options());
    TRunSaver::Changed();
    // With no seat there is nothing to recompute, and the hint stays.
    if (m_yId >= 0)
        Compute();
}

void TSeatStudyPanel::ShowSeat(int yId, const TViewParams &params)
{
    // An id outside the seat range is treated as no seat.
    m_yId = yId >= 0 && yId < Stock.YybCount() ? yId : -1;
    m_params = params;
    Compute();
}

void TSeatStudyPanel::Compute()
{
    // A change that arrives while the study computes (pending events run in its progress) is done after it.
    if (m_busy) {
        m_again = true;
        return;
    }
    m_busy = true;
    // Each pass reads m_yId, m_params and the options afresh, so a change that arrived during the
    // previous pass is computed with its latest values.
    do {
        m_again = false;
        if (m_yId < 0) {
            m_study = TSeatStudy();
            for (TGridView *g : {GridBuys, GridSells}) {
                StudyGrid(TStudySide(), g->Grid);
                ClearGrid(g->Grid, 0, 1); // the captions without rows
                g->Refresh();
            }
            LabelSeat->setText(QStringLiteral("选中一个席位后显示它的跟踪研究：龙头席位、关注席位、席位筛选器中左侧的席位，活跃股票、资金净买中上方的席位。"));
            LabelSuccess->clear();
            PathChart->Clear(QStringLiteral("未选中席位"));
            // break ends the loop with the hint shown.
            break;
        }
        // SeatStudy reports progress through the gauge; that is where pending events can call back
        // into ShowSeat or OptionsChanged.
        m_study = SeatStudy(Stock, m_params, m_yId, Options(), FormLHB::Gauge());
        for (auto [grid, side] : {std::pair{GridBuys, &m_study.Buys}, {GridSells, &m_study.Sells}}) {
            ClearGrid(grid->Grid, 0, 0);
            StudyGrid(*side, grid->Grid);
            grid->Refresh();
        }
        // The start shown is Days calendar days before the end date: a period of 30 days ending on
        // the 31st of a month starts on the 1st.
        const QDate start = m_params.EndDate.addDays(-qint64(m_params.Days));
        LabelSeat->setText(QStringLiteral("%1    %2 至 %3    净买入 %4 笔，净卖出 %5 笔")
                               .arg(StripText(Stock.YybName(m_yId)), start.toString(QStringLiteral("yyyy-MM-dd")),
                                    m_params.EndDate.toString(QStringLiteral("yyyy-MM-dd")), QString::number(m_study.Buys.Trades),
                                    QString::number(m_study.Sells.Trades)));
        LabelBuys->setText(QStringLiteral("净买入后（共 %1 笔；样本数为其后已有该数根K线的笔数）").arg(m_study.Buys.Trades));
        LabelSells->setText(QStringLiteral("净卖出后（共 %1 笔；卖出后下跌记为正）").arg(m_study.Sells.Trades));
        // The success line uses the same options as this pass's study.
        ShowSuccess();
        // Only the buy side's path is drawn, with StudyFewTrades as its threshold.
        PathChart->SetPath(m_study.Buys.Path, QStringLiteral("净买入后20根K线的平均收益（阴影为25%～75%分位）"), StudyFewTrades);
    } while (m_again);
    m_busy = false;
}

void TSeatStudyPanel::ShowSuccess()
{
    const TStudyOptions o = Options();
    LabelSuccess->setText(QStringLiteral("%1 根K线后收盘涨幅 ≥ %2%：%3　　%4")
                              .arg(o.SuccessBars)
                              .arg(StudyFigure(o.SuccessPercent), SuccessText(QStringLiteral("买入"), m_study.Buys),
                                   SuccessText(QStringLiteral("卖出"), m_study.Sells)));
}
