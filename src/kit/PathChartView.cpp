/*
 * Draws the average return path after a set of trades as a line over a shaded band, one point per
 * bar after the trade. SetPath copies the path, counts the leading bars that have samples into
 * m_points, marks the cached geometry stale and asks for a repaint; Clear does the same with an
 * empty path and a message. Geometry rebuilds the layout through Layout only when it is stale,
 * which SetPath, Clear and resizeEvent cause, so Paint and TipAt share one cached layout. Bars
 * whose sample count is under the few-trades threshold are drawn in muted colours and their
 * tooltip carries a note.
 */
#include "PathChartView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double AxisWidth = 56;
constexpr double Margin = 8;
const QColor Band(80, 80, 150, 120);
const QColor BandFew(70, 70, 70, 110);

QString Percent(double v)
{
    return QString::number(v, 'f', 2) + QLatin1Char('%');
}

} // namespace

TPathChartView::TPathChartView(QWidget *parent) : TChartWidget(parent)
{
    setObjectName(QStringLiteral("PathChart"));
}

void TPathChartView::SetPath(const std::array<TPathPoint, StudyPathBars> &path, const QString &title, int fewTrades)
{
    m_path = path;
    m_title = title;
    m_fewTrades = fewTrades;
    // The samples shrink with the bars (a trade with k bars after it has every fewer one too).
    m_points = 0;
    // Stops at the first bar without samples. For example, samples 30, 28, 0, … give m_points = 2,
    // so bars 1 and 2 are drawn.
    while (m_points < StudyPathBars && m_path[size_t(m_points)].Sample > 0)
        ++m_points;
    // The message is kept only for an empty path; Paint shows it instead of the chart.
    m_message = m_points == 0 ? QStringLiteral("%1：没有其后有日线的交易").arg(title) : QString();
    // The scale and the points depend on the path, so the cached layout must be rebuilt on the
    // next Geometry call.
    m_stale = true;
    update();
}

void TPathChartView::Clear(const QString &message)
{
    m_path = {};
    m_points = 0;
    m_title.clear();
    m_message = message;
    m_stale = true;
    update();
}

void TPathChartView::resizeEvent(QResizeEvent *e)
{
    TChartWidget::resizeEvent(e);
    // The plot rectangle is derived from width() and height(), so any size change invalidates the
    // cache.
    m_stale = true;
}

TPathPoint TPathChartView::PointAt(int k) const
{
    // Bar 0 is synthesised with zero values, so the line and band start at 0%; it carries bar 1's
    // sample count. Bar k ≥ 1 is stored at index k - 1.
    return k == 0 ? TPathPoint{0, m_points > 0 ? m_path[0].Sample : 0, 0, 0, 0} : m_path[size_t(k - 1)];
}

const TPathChartView::TGeometry &TPathChartView::Geometry() const
{
    if (m_stale) {
        // The cache members are mutable, so const callers such as TipAt can refresh it.
        m_geometry = Layout();
        m_stale = false;
    }
    return m_geometry;
}

TPathChartView::TGeometry TPathChartView::Layout() const
{
    TGeometry g;
    const double fh = fontMetrics().height();
    // Leaves a title line above (fh + 8), the value axis at the right and tick labels below. The
    // 10 and 20 minimums keep the plot usable on a tiny widget.
    g.Plot = QRectF(Margin, fh + 8, qMax(10.0, width() - Margin - AxisWidth), qMax(20.0, height() - fh * 2 - 14));
    if (m_points == 0)
        return g;
    // Starting both bounds at 0 keeps the zero line inside the scale even when every value is on
    // one side.
    double lo = 0, hi = 0;
    for (int k = 1; k <= m_points; ++k) {
        const TPathPoint &q = m_path[size_t(k - 1)];
        lo = std::min({lo, q.P25, q.Mean});
        hi = std::max({hi, q.P75, q.Mean});
    }
    // The padding is 8% of the span but at least 0.5. For example, lo = -2 and hi = 4 give a span
    // of 6, so the padding is 0.48, raised to 0.5, and the scale runs from -2.5 to 4.5.
    const double pad = std::max(0.5, (hi - lo) * 0.08);
    g.Scale = {lo - pad, hi + pad, g.Plot.top(), g.Plot.bottom()};
    // The step divides by StudyPathBars, not m_points, so bar positions are fixed and a short path
    // ends left of the right edge.
    const double step = g.Plot.width() / StudyPathBars;
    // Mean gets m_points + 1 points. Band's first m_points + 1 entries are the P75 values of bars
    // 0 to m_points.
    for (int k = 0; k <= m_points; ++k) {
        const TPathPoint q = PointAt(k);
        const double x = g.Plot.left() + k * step;
        g.Bars.push_back(k);
        g.Mean.emplace_back(x, g.Scale.Y(q.Mean));
        g.Band.append(QPointF(x, g.Scale.Y(q.P75)));
    }
    // The P25 values are appended in reverse, so Band holds 2 × (m_points + 1) points and closes
    // into one outline; index n - 1 - k is bar k's P25.
    for (int k = m_points; k >= 0; --k)
        g.Band.append(QPointF(g.Plot.left() + k * step, g.Scale.Y(PointAt(k).P25)));
    return g;
}

QString TPathChartView::TipAt(const QPointF &pos) const
{
    const TGeometry &g = Geometry();
    // A 6-pixel slack lets a hover just outside the plot still count.
    if (g.Mean.empty() || !g.Plot.adjusted(-6, -6, 6, 6).contains(pos))
        return QString();
    const double step = g.Plot.width() / StudyPathBars;
    // Rounds to the nearest bar; bar 0 and positions past the last drawn bar give no tip.
    const int k = int(std::lround((pos.x() - g.Plot.left()) / step));
    if (k < 1 || k > m_points)
        return QString();
    const TPathPoint &q = m_path[size_t(k - 1)];
    QString tip = QStringLiteral("买入后第 %1 根K线收盘\n平均收益 %2\n25%分位 %3  75%分位 %4\n样本 %5 笔")
                      .arg(k)
                      .arg(Percent(q.Mean), Percent(q.P25), Percent(q.P75))
                      .arg(q.Sample);
    if (q.Sample < m_fewTrades)
        tip += QStringLiteral("（少于 %1 笔，仅供参考）").arg(m_fewTrades);
    return tip;
}

void TPathChartView::Paint(QPainter &p)
{
    if (m_points == 0) {
        DrawMessage(p, m_message);
        return;
    }
    const TGeometry &g = Geometry();
    DrawText(p, QPointF(Margin, 3), m_title, ChartColors::Title);
    // About one tick per 32 pixels of plot height, and never fewer than 2.
    const std::vector<double> ticks = NiceTicks(g.Scale.Lo, g.Scale.Hi, qMax(2, int(g.Plot.height() / 32)));
    DrawValueAxis(p, g.Plot, g.Scale, ticks, Percent);
    p.setPen(QPen(ChartColors::Label, 1, Qt::DashLine));
    // A dashed line at 0% separates gains from losses.
    p.drawLine(QPointF(g.Plot.left(), g.Scale.Y(0)), QPointF(g.Plot.right(), g.Scale.Y(0)));
    p.setPen(ChartColors::Axis);
    p.drawLine(g.Plot.bottomLeft(), g.Plot.bottomRight());
    const double step = g.Plot.width() / StudyPathBars;
    for (int k : {0, 1, 2, 3, 5, 10, 15, 20}) {
        const double x = g.Plot.left() + k * step;
        p.setPen(ChartColors::Axis);
        p.drawLine(QPointF(x, g.Plot.bottom()), QPointF(x, g.Plot.bottom() + 3));
        const QString label = k == 0 ? QStringLiteral("0") : QStringLiteral("+%1").arg(k);
        const double w = p.fontMetrics().horizontalAdvance(label);
        // Centres the label under its tick but keeps it from starting left of the widget, so the
        // "0" label is not cut off.
        DrawText(p, QPointF(std::max(0.0, x - w / 2), g.Plot.bottom() + 4), label, ChartColors::Label);
    }

    p.setRenderHint(QPainter::Antialiasing);
    // The band and the line bar by bar, so that the part on too few trades can be muted.
    for (int k = 1; k <= m_points; ++k) {
        // The muting of a segment follows the bar it ends at.
        const bool few = m_path[size_t(k - 1)].Sample < m_fewTrades;
        const int n = int(g.Band.size());
        // Takes the slice of the band between bars k - 1 and k. For example, with m_points = 2 (n
        // = 6) and k = 1, it uses Band[0], Band[1], Band[4] and Band[5]: P75 at bars 0 and 1, then
        // P25 at bars 1 and 0.
        const QPolygonF quad({g.Band[k - 1], g.Band[k], g.Band[n - 1 - k], g.Band[n - k]});
        p.setPen(Qt::NoPen);
        p.setBrush(few ? BandFew : Band);
        p.drawPolygon(quad);
        p.setPen(QPen(few ? ChartColors::Muted : ChartColors::Title, 2));
        p.drawLine(g.Mean[size_t(k - 1)], g.Mean[size_t(k)]);
    }
    p.setPen(Qt::NoPen);
    // The dots are drawn in a second pass so that no later band slice covers them. Bar 0 gets no
    // dot.
    for (int k = 1; k <= m_points; ++k) {
        p.setBrush(m_path[size_t(k - 1)].Sample < m_fewTrades ? ChartColors::Muted : ChartColors::Title);
        p.drawEllipse(g.Mean[size_t(k)], 2.5, 2.5);
    }
}
