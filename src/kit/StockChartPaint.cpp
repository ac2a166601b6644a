/*
 * Paints the stock chart from the geometry cached by Geometry(): with no bars only the message is
 * drawn. Otherwise the period is tinted in both panes, then come the price axis, the volume pane's
 * axis lines, the bodies and volume bars, the listing triangles, the trade circles, and last the
 * header and the dates. Later drawing lies on top, which is the order TipAt searches in reverse.
 * Antialiasing is on only for the triangles and circles.
 */
#include "StockChartView.h"

#include "data/Dates.h"

#include <QPainter>

#include <cmath>

// Drawing the chart from its geometry: the period's background, the price axis, the bodies and volumes,
// the listing triangles and the seat's circles, the header with its legend and the dates below.

namespace {

const QColor TradeRim(238, 238, 238);

} // namespace

void TStockChartView::PaintHeader(QPainter &p) const
{
    // Header pieces run left to right, each advanced by the width DrawText returns plus 10.
    double x = Margin;
    x += DrawText(p, QPointF(x, 2), m_title, ChartColors::Title) + 10;
    // PeriodFirst above PeriodLast means no bar falls in the period.
    const QString period = m_chart.PeriodFirst <= m_chart.PeriodLast
        ? QStringLiteral("时段 %1 至 %2（底色较亮）")
              .arg(FormatYmd(m_chart.Bars[size_t(m_chart.PeriodFirst)].Date), FormatYmd(m_chart.Bars[size_t(m_chart.PeriodLast)].Date))
        : QStringLiteral("时段内无日线");
    x += DrawText(p, QPointF(x, 2), period, ChartColors::Label) + 10;
    DrawText(p, QPointF(x, 2), QStringLiteral("日线只有开盘价和收盘价：只画实体，无影线"), ChartColors::Muted);
    // The legend, right-aligned.
    struct TItem
    {
        QString text;
        QColor color;
    };
    std::vector<TItem> items = {{QStringLiteral("▲上榜净买"), ChartColors::Up}, {QStringLiteral("▼上榜净卖"), ChartColors::Down}};
    if (!m_seat.isEmpty()) {
        items.push_back({QStringLiteral("●本席位买入"), ChartColors::Up});
        items.push_back({QStringLiteral("●本席位卖出"), ChartColors::Down});
    }
    double right = width() - Margin;
    // The legend is placed from the right edge leftwards, so walking it in reverse keeps its
    // reading order; each item takes its text width plus 8.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        right -= p.fontMetrics().horizontalAdvance(it->text) + 8;
        DrawText(p, QPointF(right, 2), it->text, it->color);
    }
}

void TStockChartView::PaintDates(QPainter &p, const TGeometry &g) const
{
    const int n = int(m_chart.Bars.size());
    const double labelWidth = p.fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 16;
    // Every step-th bar is labelled so labels do not overlap: a label 86 wide on 10-pixel slots
    // gives step 9.
    const int step = qMax(1, int(std::ceil(labelWidth / g.Slot)));
    for (int i = 0; i < n; i += step) {
        const double x = g.Price.left() + (i + 0.5) * g.Slot;
        // Stops at the first label whose right half would run past the price-axis column.
        if (x + labelWidth / 2 > g.Volume.right() + AxisWidth)
            break;
        p.setPen(ChartColors::Axis);
        p.drawLine(QPointF(x, g.Volume.bottom()), QPointF(x, g.Volume.bottom() + 3));
        // The +8 takes back half of the 16 pixels of padding in labelWidth, and the left edge
        // never goes below 0.
        DrawText(p, QPointF(std::max(0.0, x - labelWidth / 2 + 8), g.Volume.bottom() + 4), FormatYmd(m_chart.Bars[size_t(i)].Date),
                 ChartColors::Label);
    }
}

void TStockChartView::Paint(QPainter &p)
{
    if (m_chart.Bars.empty()) {
        DrawMessage(p, m_message);
        return;
    }
    const TGeometry &g = Geometry();
    if (m_chart.PeriodFirst <= m_chart.PeriodLast) {
        // The tint spans whole slots, from the left edge of the first period bar to the right edge
        // of the last.
        const double left = g.Price.left() + m_chart.PeriodFirst * g.Slot;
        const double right = g.Price.left() + (m_chart.PeriodLast + 1) * g.Slot;
        for (const QRectF &pane : {g.Price, g.Volume})
            p.fillRect(QRectF(left, pane.top(), right - left, pane.height()), ChartColors::Period);
    }
    // About one tick per 30 pixels of pane height, at least 2.
    const std::vector<double> ticks = NiceTicks(g.PriceScale.Lo, g.PriceScale.Hi, qMax(2, int(g.Price.height() / 30)));
    DrawValueAxis(p, g.Price, g.PriceScale, ticks, [](double v) { return QString::number(v, 'f', 2); });
    p.setPen(ChartColors::Axis);
    p.drawLine(g.Volume.topRight(), g.Volume.bottomRight());
    p.drawLine(g.Volume.bottomLeft(), g.Volume.bottomRight());
    DrawText(p, QPointF(g.Volume.right() + 4, g.Volume.top()), QStringLiteral("成交量"), ChartColors::Label);

    for (const TCandle &c : g.Candles) {
        const QColor &color = c.Up ? ChartColors::Up : ChartColors::Down;
        // A bar without a close has a null body, so only its volume is drawn.
        if (!c.Body.isNull())
            p.fillRect(c.Body, color);
        p.fillRect(c.Volume, color);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const TMark &m : g.Listings) {
        // d flips the triangle: the apex is Size below the centre for a net sell and Size above
        // otherwise, with the base on the other side.
        const double d = m.PointsDown ? 1 : -1;
        const QPointF corners[3] = {{m.At.x(), m.At.y() + d * m.Size},
                                    {m.At.x() - m.Size, m.At.y() - d * m.Size},
                                    {m.At.x() + m.Size, m.At.y() - d * m.Size}};
        p.setBrush(m.Color);
        p.drawConvexPolygon(corners, 3);
    }
    for (const TMark &m : g.Trades) {
        QColor fill = m.Color;
        // The circles are part transparent so the bodies below stay visible.
        fill.setAlpha(170);
        p.setBrush(fill);
        p.setPen(QPen(TradeRim, 1));
        p.drawEllipse(m.At, m.Size, m.Size);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintHeader(p);
    PaintDates(p, g);
}
