/*
 * Lays out and describes the stock chart. SetChart, Clear and resizes only mark the geometry
 * stale; Geometry() rebuilds it through Layout on the next paint or tooltip and caches it in
 * mutable members. Layout splits the area into a price pane over a volume pane, scales prices to
 * the bodies' range, and builds a candle per bar, a triangle per listing and a circle per day of
 * the seat's trades, each with its tooltip. BarOf finds a date's bar by binary search, so the bars
 * must be sorted by date.
 */
#include "StockChartView.h"

#include "data/Dates.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ListingSize = 5;
constexpr double TradeMin = 4;    // the radius of the smallest trade
constexpr double TradeSpan = 7;   // added for the largest trade (area grows with the amount)

// Prices are integer thousandths: 12345 becomes 12.345.
double Price(qint32 thousandths)
{
    return thousandths / 1000.0;
}

// The open as drawn: a bar without an open (0) is drawn flat at its close.
qint32 OpenOf(const TDayBar &b)
{
    return b.Open > 0 ? b.Open : b.Close;
}

QString NetText(double buy, double sell)
{
    const double net = buy - sell;
    // A zero net counts as net buying.
    return (net >= 0 ? QStringLiteral("净买入 ") : QStringLiteral("净卖出 ")) + WanText(std::fabs(net));
}

} // namespace

TStockChartView::TStockChartView(QWidget *parent) : TChartWidget(parent)
{
    setObjectName(QStringLiteral("StockChart"));
    Clear(QString());
}

void TStockChartView::SetChart(TStockChart chart, const QString &title, const QString &seat)
{
    m_chart = std::move(chart);
    m_title = title;
    m_seat = seat;
    // The message is set only without bars, the one case Paint draws it.
    m_message = m_chart.Bars.empty() ? QStringLiteral("%1：没有日线数据").arg(title) : QString();
    m_stale = true;
    update();
}

void TStockChartView::Clear(const QString &message)
{
    m_chart = TStockChart();
    m_title.clear();
    m_seat.clear();
    m_message = message;
    m_stale = true;
    update();
}

void TStockChartView::resizeEvent(QResizeEvent *e)
{
    TChartWidget::resizeEvent(e);
    m_stale = true;
}

const TStockChartView::TGeometry &TStockChartView::Geometry() const
{
    if (m_stale) {
        m_geometry = Layout();
        m_stale = false;
    }
    return m_geometry;
}

int TStockChartView::BarOf(qint32 date) const
{
    const auto &bars = m_chart.Bars;
    // upper_bound finds the first bar after the date, and the one before it is the date's bar: for
    // dates 3, 5, 8 and date 6 it finds index 2, giving bar 1; date 2 gives -1.
    const auto after = std::upper_bound(bars.begin(), bars.end(), date,
                                        [](qint32 d, const TDayBar &b) { return d < b.Date; });
    return int(after - bars.begin()) - 1;
}

TStockChartView::TGeometry TStockChartView::Layout() const
{
    TGeometry g;
    const auto &bars = m_chart.Bars;
    const int n = int(bars.size());
    const double fh = fontMetrics().height();
    // Room is left for the header line above, the dates below and the price axis on the right; the
    // minimums keep a tiny widget from getting negative rectangles.
    const QRectF area(Margin, fh + 6, qMax(10.0, width() - Margin - AxisWidth), qMax(40.0, height() - fh * 2 - 10));
    // The volume pane takes 22% of the height, at least 24, with 6 pixels between the panes.
    const double volumeHeight = qMax(24.0, area.height() * 0.22);
    g.Price = QRectF(area.left(), area.top(), area.width(), area.height() - volumeHeight - 6);
    g.Volume = QRectF(area.left(), g.Price.bottom() + 6, area.width(), volumeHeight);
    if (n == 0)
        return g;
    g.Slot = g.Price.width() / n;

    qint32 lo = 0, hi = 0, topVolume = 0;
    bool any = false;
    for (const TDayBar &b : bars) {
        // The top volume counts every bar, even one without a close.
        topVolume = std::max(topVolume, b.Volume);
        // Bars without a close do not widen the price range; with none at all, lo and hi stay 0.
        if (b.Close <= 0)
            continue;
        const qint32 a = std::min(OpenOf(b), b.Close), z = std::max(OpenOf(b), b.Close);
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, z) : z;
        any = true;
    }
    // Room around the bodies for the largest trade circle, and below them for the strip of listings.
    const double circle = TradeMin + TradeSpan + 1;
    const double strip = ListingSize * 2 + 4;
    // The price range maps to the pane inset by the largest circle at the top and by the circle
    // and the listing strip at the bottom.
    g.PriceScale = {Price(lo), Price(hi), g.Price.top() + circle, g.Price.bottom() - strip - circle};
    // A flat range would have no span, so it is widened by 1% each way plus a cent: 10.00 gives
    // 9.90 to 10.11.
    if (hi == lo) {
        g.PriceScale.Lo = Price(lo) * 0.99;
        g.PriceScale.Hi = Price(hi) * 1.01 + 0.01;
    }

    // Bodies fill 70% of a slot, rounded down, when the slot is at least 3 wide; narrower slots
    // use the whole slot, at least 1: slot 10 gives 7, slot 2.5 gives 2.5.
    const double bodyWidth = g.Slot >= 3 ? std::floor(g.Slot * 0.7) : qMax(1.0, g.Slot);
    g.Candles.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const TDayBar &b = bars[size_t(i)];
        const double x = g.Price.left() + (i + 0.5) * g.Slot;
        TCandle c;
        c.Bar = i;
        c.Up = b.Close >= OpenOf(b);
        if (b.Close > 0) {
            const double top = g.PriceScale.Y(Price(std::max(OpenOf(b), b.Close)));
            const double bottom = g.PriceScale.Y(Price(std::min(OpenOf(b), b.Close)));
            // At least a pixel high, so a bar whose open equals its close still shows.
            c.Body = QRectF(x - bodyWidth / 2, top, bodyWidth, qMax(1.0, bottom - top));
        }
        // Volumes scale linearly to the top volume; a negative volume draws as nothing.
        const double v = topVolume > 0 ? double(std::max(0, b.Volume)) / topVolume * g.Volume.height() : 0.0;
        c.Volume = QRectF(x - bodyWidth / 2, g.Volume.bottom() - v, bodyWidth, v);
        g.Candles.push_back(c);
    }

    // Listing days in a strip along the bottom of the price pane, pointing up for a net buy and down for a
    // net sell; a second listing drawn on the same bar (a day without a bar of its own) stands above it.
    std::vector<int> stacked(size_t(n), 0);
    for (const TChartListing &l : m_chart.Listings) {
        const int bar = BarOf(l.Date);
        if (bar < 0)
            continue;
        TMark m;
        m.Bar = bar;
        m.Size = ListingSize;
        m.PointsDown = l.Net < 0;
        // stacked counts the marks already on this bar, and each further one rises by a triangle's
        // height plus 2: the third sits 24 above the first.
        m.At = QPointF(g.Price.left() + (bar + 0.5) * g.Slot,
                       g.Price.bottom() - 3 - ListingSize - stacked[size_t(bar)]++ * (ListingSize * 2 + 2));
        // A zero net is drawn neutral, pointing up.
        m.Color = l.Net > 0 ? ChartColors::Up : l.Net < 0 ? ChartColors::Down : ChartColors::Neutral;
        m.Tip = QStringLiteral("%1 上榜\n披露席位合计 买入 %2  卖出 %3\n%4")
                    .arg(FormatYmd(l.Date), WanText(l.Buy), WanText(l.Sell), NetText(l.Buy, l.Sell));
        g.Listings.push_back(m);
    }

    // The seat's trades at the close of their day, one mark a day (a seat may have several records in a
    // day, as 机构专用 does), coloured by the day's net and its area in proportion to the larger side.
    struct TDay
    {
        int Bar;
        qint32 Date;
        double Buy = 0, Sell = 0;
        int Records = 0;
    };
    std::vector<TChartTrade> trades = m_chart.SeatTrades;
    // The stable sort puts same-day records next to each other, which the merge below relies on:
    // it starts a new day whenever the date changes.
    std::stable_sort(trades.begin(), trades.end(), [](const TChartTrade &a, const TChartTrade &b) { return a.Date < b.Date; });
    std::vector<TDay> days;
    for (const TChartTrade &t : trades) {
        const int bar = BarOf(t.Date);
        // A circle sits on the close, so days whose bar has none are skipped; a trade on a day
        // without its own bar lands on the earlier bar but keeps its date, so it stays a day of
        // its own.
        if (bar < 0 || bars[size_t(bar)].Close <= 0)
            continue;
        if (days.empty() || days.back().Date != t.Date)
            days.push_back(TDay{bar, t.Date});
        days.back().Buy += t.Buy;
        days.back().Sell += t.Sell;
        ++days.back().Records;
    }
    double largest = 0;
    for (const TDay &d : days)
        largest = std::max(largest, std::max(d.Buy, d.Sell));
    for (const TDay &d : days) {
        TMark m;
        m.Bar = d.Bar;
        const double amount = std::max(d.Buy, d.Sell);
        // The radius grows with the square root so the area follows the amount: the largest day
        // gets 11, one a quarter of it 4 + 3.5 = 7.5.
        m.Size = TradeMin + (largest > 0 ? TradeSpan * std::sqrt(std::max(0.0, amount) / largest) : 0.0);
        m.At = QPointF(g.Candles[size_t(d.Bar)].Body.center().x(), g.PriceScale.Y(Price(bars[size_t(d.Bar)].Close)));
        // Equal buying and selling takes the selling colour.
        m.Color = d.Buy > d.Sell ? ChartColors::Up : ChartColors::Down;
        const QString records = d.Records > 1 ? QStringLiteral("（%1 条记录）").arg(d.Records) : QString();
        m.Tip = QStringLiteral("%1  %2%3\n买入 %4  卖出 %5\n%6")
                    .arg(m_seat, FormatYmd(d.Date), records, WanText(d.Buy), WanText(d.Sell), NetText(d.Buy, d.Sell));
        g.Trades.push_back(m);
    }
    return g;
}

QString TStockChartView::BarTip(int bar) const
{
    const TDayBar &b = m_chart.Bars[size_t(bar)];
    QString tip = QStringLiteral("%1  开 %2  收 %3").arg(FormatYmd(b.Date)).arg(Price(OpenOf(b)), 0, 'f', 2).arg(Price(b.Close), 0, 'f', 2);
    // The change is shown only when the previous bar has a positive close to divide by.
    if (bar > 0 && m_chart.Bars[size_t(bar - 1)].Close > 0) {
        const double before = m_chart.Bars[size_t(bar - 1)].Close;
        tip += QStringLiteral("  涨跌幅 %1%").arg((b.Close - before) * 100.0 / before, 0, 'f', 2);
    }
    tip += QStringLiteral("\n成交量 %1  成交额 %2").arg(b.Volume).arg(WanText(double(b.Amount) * 1000.0));
    return tip;
}

QString TStockChartView::TipAt(const QPointF &pos) const
{
    // A circle is hit within its radius plus 2; a triangle within a square of the same half-width.
    const TGeometry &g = Geometry();
    // The topmost mark first: trades are drawn over the listings, both over the bars.
    for (auto it = g.Trades.rbegin(); it != g.Trades.rend(); ++it)
        if (QLineF(it->At, pos).length() <= it->Size + 2)
            return it->Tip;
    for (const TMark &m : g.Listings)
        if (std::fabs(m.At.x() - pos.x()) <= m.Size + 2 && std::fabs(m.At.y() - pos.y()) <= m.Size + 2)
            return m.Tip;
    if (g.Slot > 0 && (g.Price.contains(pos) || g.Volume.contains(pos))) {
        // The bar follows from x alone, anywhere in either pane; the index is checked since x may
        // lie at the pane's right edge.
        const int bar = int((pos.x() - g.Price.left()) / g.Slot);
        if (bar >= 0 && bar < int(m_chart.Bars.size()))
            return BarTip(bar);
    }
    return QString();
}
