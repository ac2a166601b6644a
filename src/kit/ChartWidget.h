#pragma once
// The base of the program's charts: the skin's dark plot, a value axis at round steps, a message in
// place of a plot without data, and a tooltip for whatever lies under the pointer. The charts are
// drawn with QPainter: each draws its data in Paint and names what a point shows in TipAt.

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

namespace ChartColors {
inline const QColor Background(25, 25, 25);  // the grids' cell background
inline const QColor Period(36, 36, 58);      // behind the bars of the chosen period
inline const QColor Axis(72, 72, 72);
inline const QColor GridLine(44, 44, 44);
inline const QColor Label(138, 138, 138);
inline const QColor Title(221, 221, 0);      // the grids' header colour
inline const QColor Up(221, 0, 0);           // rise, buy
inline const QColor Down(0, 221, 221);       // fall, sell
inline const QColor Neutral(221, 221, 221);
inline const QColor Muted(110, 110, 110);    // figures that rest on too few cases
} // namespace ChartColors

// Values at round steps (1, 2, 2.5 or 5 times a power of ten) within lo..hi, about maxTicks of them.
std::vector<double> NiceTicks(double lo, double hi, int maxTicks);

// A linear map of the values Lo..Hi onto the pixels Bottom..Top (the high value at the top).
struct TValueScale
{
    double Lo = 0;
    double Hi = 1;
    double Top = 0;
    double Bottom = 1;
    double Y(double v) const;
};

class TChartWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TChartWidget(QWidget *parent = nullptr);
    // What the point shows, as a tooltip; empty where nothing is (the widget's own tooltip then shows).
    virtual QString TipAt(const QPointF &pos) const = 0;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    // Draws the data on the background already filled.
    virtual void Paint(class QPainter &p) = 0;
    void DrawMessage(QPainter &p, const QString &text) const;
    // Grid lines across the plot at the ticks, their labels right of it.
    void DrawValueAxis(QPainter &p, const QRectF &plot, const TValueScale &scale, const std::vector<double> &ticks,
                       const std::function<QString(double)> &label) const;
    // Text with its top-left corner at a point, in a colour; returns its width.
    int DrawText(QPainter &p, const QPointF &at, const QString &text, const QColor &color) const;
};

// An amount in yuan as ten-thousands with two decimals, as traders read it: "123.46万".
QString WanText(double yuan);
