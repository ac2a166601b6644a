/*
 * A base widget for the charts. paintEvent fills the whole rect with the background and hands the
 * painter to the subclass's Paint. Tooltip events ask TipAt for the text under the pointer. For
 * the value axis, NiceTicks picks round values, TValueScale maps them to pixel rows, and
 * DrawValueAxis draws lines and labels at them.
 */
#include "ChartWidget.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

// Example: lo 0, hi 95, maxTicks 5 gives rough 19 and power 10; the first multiple not below 19 is
// 2, so step 20 and ticks 0, 20, 40, 60, 80.
std::vector<double> NiceTicks(double lo, double hi, int maxTicks)
{
    std::vector<double> ticks;
    // An empty or reversed range, a non-finite bound or no ticks asked for gives no ticks.
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || maxTicks < 1)
        return ticks;
    const double rough = (hi - lo) / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    // The tiny tolerance keeps hi itself when repeated additions fall just above it; values within
    // it of zero become exactly 0, so no "-0" or residue is labelled.
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step)
        ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    return ticks;
}

double TValueScale::Y(double v) const
{
    // A flat range has no slope, so every value is drawn at mid-height.
    if (!(Hi > Lo))
        return (Top + Bottom) / 2;
    // Example: Lo 0, Hi 100, Top 10, Bottom 210 puts 25 at 210 - 25 * 2 = 160.
    return Bottom - (v - Lo) * (Bottom - Top) / (Hi - Lo);
}

TChartWidget::TChartWidget(QWidget *parent) : QWidget(parent)
{
    // Opaque painting fits because paintEvent always fills the whole rect before Paint draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

bool TChartWidget::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const QString tip = TipAt(help->pos());
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        // With no tip here and no tooltip of its own, the widget hides any tip still shown;
        // otherwise QWidget shows the widget's own tooltip.
        if (toolTip().isEmpty()) {
            QToolTip::hideText();
            return true;
        }
    }
    return QWidget::event(e);
}

void TChartWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ChartColors::Background);
    p.setFont(font());
    Paint(p);
}

void TChartWidget::DrawMessage(QPainter &p, const QString &text) const
{
    p.setPen(ChartColors::Label);
    p.drawText(rect(), Qt::AlignCenter, text);
}

void TChartWidget::DrawValueAxis(QPainter &p, const QRectF &plot, const TValueScale &scale,
                                 const std::vector<double> &ticks, const std::function<QString(double)> &label) const
{
    const int h = p.fontMetrics().height();
    for (double v : ticks) {
        const double y = scale.Y(v);
        // Ticks that map outside the plot, beyond half a pixel, are skipped.
        if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5)
            continue;
        p.setPen(ChartColors::GridLine);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(ChartColors::Label);
        p.drawText(QRectF(plot.right() + 4, y - h / 2.0, width() - plot.right() - 4, h), Qt::AlignLeft | Qt::AlignVCenter,
                   label(v));
    }
    p.setPen(ChartColors::Axis);
    p.drawLine(plot.topRight(), plot.bottomRight());
}

int TChartWidget::DrawText(QPainter &p, const QPointF &at, const QString &text, const QColor &color) const
{
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(color);
    // drawText places the baseline at the point, so adding the ascent makes at the text's top-left
    // corner.
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    return fm.horizontalAdvance(text);
}

QString WanText(double yuan)
{
    return QString::number(yuan / 10000.0, 'f', 2) + QStringLiteral("万");
}
