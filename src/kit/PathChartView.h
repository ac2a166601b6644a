#pragma once
// The average return path after a seat's trades: the mean return 0 to 20 bars after the trade's day as a
// line, the band between the 25th and 75th percentiles behind it, points on too few trades greyed.

#include "kit/ChartWidget.h"
#include "views/SeatStudy.h"

#include <QPolygonF>

class TPathChartView : public TChartWidget
{
    Q_OBJECT
public:
    explicit TPathChartView(QWidget *parent = nullptr);

    // Shows the path; points with fewer trades than fewTrades are drawn muted.
    void SetPath(const std::array<TPathPoint, StudyPathBars> &path, const QString &title, int fewTrades);
    void Clear(const QString &message);

    // Where the path is drawn at the widget's present size: one point per bar from 0 (the trade's
    // close) to the last bar that has trades after it.
    struct TGeometry
    {
        QRectF Plot;
        TValueScale Scale;
        std::vector<int> Bars;
        std::vector<QPointF> Mean;
        QPolygonF Band; // the 75th percentiles forward, the 25th back
    };
    const TGeometry &Geometry() const;
    const std::array<TPathPoint, StudyPathBars> &Path() const { return m_path; }

    QString TipAt(const QPointF &pos) const override;

protected:
    void Paint(QPainter &p) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    TGeometry Layout() const;
    // The point of bar k (0: the trade's close, no return yet).
    TPathPoint PointAt(int k) const;

    std::array<TPathPoint, StudyPathBars> m_path{};
    int m_points = 0; // bars 1..m_points have trades
    int m_fewTrades = 0;
    QString m_title;
    QString m_message;
    mutable TGeometry m_geometry;
    mutable bool m_stale = true;
};
