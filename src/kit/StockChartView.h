#pragma once
// A stock's daily chart: a candle body per bar (the bar files hold the open and the close but no high or
// low, so there are no wicks), volume below, a triangle on each day the stock was listed (in a strip below
// the bodies) coloured by the disclosed seats' net buying, and one seat's own trades as a circle a day on
// the close, sized by the amount.

#include "kit/ChartWidget.h"
#include "views/StockChart.h"

#include <QRectF>

class TStockChartView : public TChartWidget
{
    Q_OBJECT
public:
    explicit TStockChartView(QWidget *parent = nullptr);

    // Shows a stock's chart; title names the stock, seat the seat whose trades are marked (or empty).
    void SetChart(TStockChart chart, const QString &title, const QString &seat);
    // Shows no chart, only the message.
    void Clear(const QString &message);
    const TStockChart &Chart() const { return m_chart; }
    QString Title() const { return m_title; }

    struct TCandle
    {
        int Bar = 0; // index in Chart().Bars
        QRectF Body;
        QRectF Volume;
        bool Up = false; // close at or above the open
    };
    struct TMark
    {
        int Bar = 0;     // the bar it stands on
        QPointF At;      // its centre
        double Size = 0; // half its width (a circle's radius)
        bool PointsDown = false; // a listing triangle of a net sell
        QColor Color;
        QString Tip;
    };
    // Where everything is drawn at the widget's present size.
    struct TGeometry
    {
        QRectF Price;
        QRectF Volume;
        double Slot = 0; // the width each bar has
        TValueScale PriceScale;
        std::vector<TCandle> Candles;
        std::vector<TMark> Listings;
        std::vector<TMark> Trades;
    };
    const TGeometry &Geometry() const;

    QString TipAt(const QPointF &pos) const override;

protected:
    void Paint(QPainter &p) override; // StockChartPaint.cpp
    void resizeEvent(QResizeEvent *e) override;

private:
    static constexpr double AxisWidth = 62; // the price labels right of the plot
    static constexpr double Margin = 6;

    TGeometry Layout() const;
    // The bar a date is drawn on: that day's or the latest earlier one; -1 before the first bar.
    int BarOf(qint32 date) const;
    QString BarTip(int bar) const;
    void PaintHeader(QPainter &p) const;
    void PaintDates(QPainter &p, const TGeometry &g) const;

    TStockChart m_chart;
    QString m_title;
    QString m_seat;
    QString m_message;
    mutable TGeometry m_geometry;
    mutable bool m_stale = true;
};
