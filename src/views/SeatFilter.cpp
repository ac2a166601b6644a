/*
 * Lists the seats that appear in the records of a date window and pass the filter scheme.
 * ReadScheme turns the scheme's JSON members into a TScheme once. ShowGrid6 then scans each valid
 * record in the window into a TSeatTally per seat, gathering records for AddSuccesses only when
 * success counts are shown or tested. Each seat with at least one record is checked by Passes and
 * written as a row whose last four columns depend on the chosen figure set, and the rows are
 * sorted.
 */
#include "SeatFilter.h"

#include "data/BarSeries.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "text/Gbk.h"
#include "views/DailyList.h"

#include <limits>

namespace {

// A member object of the scheme ("1", "2", "3"), or nothing.
const JsonValue *Member(const JsonValue &scheme, const char *name)
{
    // A missing or non-object member yields null, which the Key helpers read as false or zero, so
    // a partial scheme simply leaves its conditions off.
    if (!scheme.is_object())
        return nullptr;
    const auto it = scheme.find(name);
    return it != scheme.end() && it->is_object() ? &*it : nullptr;
}

bool KeyBool(const JsonValue *member, int key)
{
    return member && JsonPath::Bool(*member, QString::number(key));
}

qint64 KeyInt(const JsonValue *member, int key)
{
    return member ? JsonPath::Int(*member, QString::number(key)) : 0;
}

double KeyFloat(const JsonValue *member, int key)
{
    return member ? JsonPath::Float(*member, QString::number(key)) : 0.0;
}

// A stored yyyymmdd date as a calendar date; anything that is no 8-digit date gives today.
QDate KeyDate(const JsonValue *member, int key, const QDate &today)
{
    // The range check comes before the narrowing cast, so a large stored number cannot wrap into a
    // date that looks valid.
    const qint64 v = KeyInt(member, key);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()
        || !TDayWindow::IsValidYmd(qint32(v)))
        return today;
    return IntToDate(qint32(v));
}

// The figures a condition of step 3 compares, in the order the conditions are tested.
enum class TFigure { BuySum, SellSum, DaysSinceListing, DaysSinceBuy, DaysSinceSell,
                     ListingCount, BuySuccesses, BuyRate, SellSuccesses, SellRate };

// The keys of one condition in member "3": its check box, its operator and its value. BuySum, for
// instance, is switched on by key "0" and compared with the operator at "1" against the value at
// "2".
struct TConditionKeys
{
    int Check;
    int Op; // -1: no operator, the figure must be at most the value
    int Value;
    TFigure Figure;
};

// The rows follow the order of TFigure, one per condition. The three days-since rows have no
// operator because Passes tests them with Within.
constexpr TConditionKeys ConditionKeys[] = {
    {0, 1, 2, TFigure::BuySum},
    {3, 4, 5, TFigure::SellSum},
    {6, -1, 7, TFigure::DaysSinceListing},
    {8, -1, 9, TFigure::DaysSinceBuy},
    {10, -1, 11, TFigure::DaysSinceSell},
    {12, 13, 14, TFigure::ListingCount},
    {15, 16, 17, TFigure::BuySuccesses},
    {18, 19, 20, TFigure::BuyRate},
    {21, 22, 23, TFigure::SellSuccesses},
    {24, 25, 26, TFigure::SellRate},
};
constexpr int ConditionCount = int(sizeof ConditionKeys / sizeof ConditionKeys[0]);

struct TCondition
{
    bool On = false;
    qint64 Op = 0;
    // Both fields are read from the same value key; Passes uses Real only for the two rates.
    qint64 Whole = 0; // the value read as an integer (amounts, days, counts)
    double Real = 0;  // the value read as a real (rates)
};

enum class TFigureSet { None, Active, Strong, Hedging };

// The scheme read once per call, so nothing depends on the tree while the scan runs.
struct TScheme
{
    TSeatFilterRange Range;
    bool WatchedOnly = false;
    TFigureSet Figures = TFigureSet::None;
    TCondition Conditions[ConditionCount];
};

TScheme ReadScheme(const JsonValue &scheme, const QDate &today)
{
    TScheme s;
    s.Range = SeatFilterRange(scheme, today);
    const JsonValue *m2 = Member(scheme, "2");
    s.WatchedOnly = KeyBool(m2, 1);
    // When several boxes are checked, the first of keys 2, 3 and 4 wins.
    s.Figures = KeyBool(m2, 2) ? TFigureSet::Active
        : KeyBool(m2, 3)       ? TFigureSet::Strong
        : KeyBool(m2, 4)       ? TFigureSet::Hedging
                               : TFigureSet::None;
    const JsonValue *m3 = Member(scheme, "3");
    for (int k = 0; k < ConditionCount; ++k) {
        const TConditionKeys &keys = ConditionKeys[k];
        TCondition &c = s.Conditions[k];
        c.On = KeyBool(m3, keys.Check);
        // Conditions without an operator key store 0; Passes never reads Op for them.
        c.Op = keys.Op < 0 ? 0 : KeyInt(m3, keys.Op);
        c.Whole = KeyInt(m3, keys.Value);
        c.Real = KeyFloat(m3, keys.Value);
    }
    return s;
}

struct TSeatTally
{
    int Count = 0;
    double BuySum = 0, SellSum = 0;
    // The dates stay 0 until a record sets them, and Within then fails the condition.
    qint32 LastDate = 0;
    int BuyCount = 0, BuySuccesses = 0;
    qint32 LastBuy = 0;
    int SellCount = 0, SellSuccesses = 0;
    qint32 LastSell = 0;
};

double Rate(int successes, int count)
{
    // A percentage: 3 successes of 4 gives 75. The product is taken in 64 bits so a large count
    // cannot overflow, and a count of zero gives 0.
    return count < 1 ? 0.0 : double(qint64(successes) * 100) / count;
}

// The operators of the combo boxes: 0 ">", 1 ">=", 2 "<", 3 "<="; any other value lets the seat pass.
template <typename T>
bool Holds(qint64 op, T left, T right)
{
    switch (op) {
    case 0: return left > right;
    case 1: return left >= right;
    case 2: return left < right;
    case 3: return left <= right;
    default: return true;
    }
}

// Days from a date to the end date at most limit; a seat without that date (0) does not pass.
bool Within(qint32 date, const QDate &end, qint64 limit)
{
    if (date == 0)
        return false;
    bool ok = false;
    // A date that DayDiff cannot read (ok is false) fails the condition rather than passing it.
    const double days = DayDiff(date, end, &ok);
    return ok && days <= double(limit);
}

bool Passes(const TSeatTally &t, const TScheme &s)
{
    // Conditions are joined by "and": the first checked one that fails rejects the seat, and a
    // scheme with none checked passes every seat.
    for (int k = 0; k < ConditionCount; ++k) {
        const TCondition &c = s.Conditions[k];
        if (!c.On)
            continue;
        bool ok = true;
        switch (ConditionKeys[k].Figure) {
        // Sums are compared against the integer reading of the value, converted to double.
        case TFigure::BuySum: ok = Holds(c.Op, t.BuySum, double(c.Whole)); break;
        case TFigure::SellSum: ok = Holds(c.Op, t.SellSum, double(c.Whole)); break;
        case TFigure::DaysSinceListing: ok = Within(t.LastDate, s.Range.End, c.Whole); break;
        case TFigure::DaysSinceBuy: ok = Within(t.LastBuy, s.Range.End, c.Whole); break;
        case TFigure::DaysSinceSell: ok = Within(t.LastSell, s.Range.End, c.Whole); break;
        case TFigure::ListingCount: ok = Holds(c.Op, qint64(t.Count), c.Whole); break;
        case TFigure::BuySuccesses: ok = Holds(c.Op, qint64(t.BuySuccesses), c.Whole); break;
        case TFigure::BuyRate: ok = Holds(c.Op, Rate(t.BuySuccesses, t.BuyCount), c.Real); break;
        case TFigure::SellSuccesses: ok = Holds(c.Op, qint64(t.SellSuccesses), c.Whole); break;
        case TFigure::SellRate: ok = Holds(c.Op, Rate(t.SellSuccesses, t.SellCount), c.Real); break;
        }
        if (!ok)
            return false;
    }
    return true;
}

QString RateText(int successes, int count)
{
    // A count of zero shows a bare 0 rather than a formatted figure.
    return count < 1 ? QStringLiteral("0") : Fmt2(Rate(successes, count));
}

// Adds the buy and sell successes of the gathered records to their seats. The records are grouped by
// stock first (a counting sort), so that each FollowUps call reads one bar file and orders only that
// stock's records.
void AddSuccesses(const TStock &stock, const std::vector<int> &followed, std::vector<TSeatTally> &tally)
{
    const int nCode = stock.CodeCount();
    const TLhbRecord *recs = stock.LhbRecords();
    // start[c] becomes the offset of stock c's first record in byStock. Counts are placed one slot
    // up and then summed, so two records of stock 0 and one of stock 1 give start = 0, 2, 3.
    std::vector<int> start(size_t(nCode) + 1, 0);
    for (int i : followed)
        ++start[size_t(recs[i].cId) + 1];
    for (int c = 0; c < nCode; ++c)
        start[size_t(c) + 1] += start[size_t(c)];
    std::vector<int> byStock(followed.size());
    // next is a write cursor per stock. Since followed holds rising record indexes, each stock's
    // records keep their file order.
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int i : followed)
        byStock[size_t(next[size_t(recs[i].cId)]++)] = i;

    std::vector<int> batch;
    for (int c = 0; c < nCode; ++c) {
        if (start[size_t(c)] == start[size_t(c) + 1])
            continue;
        batch.assign(byStock.begin() + start[size_t(c)], byStock.begin() + start[size_t(c) + 1]);
        // f[k] is read as the follow-up of batch[k], so the results are used as one per record, in
        // batch order.
        const std::vector<TFollowUp> f = FollowUps(stock, batch);
        for (size_t k = 0; k < batch.size(); ++k) {
            const TLhbRecord &r = recs[batch[k]];
            TSeatTally &t = tally[size_t(r.yId)];
            // This is the same split as in the scan: a record whose buy exceeds its sell adds to
            // buy successes, and any other adds to sell successes.
            if (r.Buy > r.Sell)
                t.BuySuccesses += f[k].BuySuccess() ? 1 : 0;
            else
                t.SellSuccesses += f[k].SellSuccess() ? 1 : 0;
        }
    }
}

} // namespace

TSeatFilterRange SeatFilterRange(const JsonValue &scheme, const QDate &today)
{
    // Keys 0 to 4 of member "1" pick these windows, and the first checked one wins, so a checked
    // key 0 gives 7 days.
    static constexpr qint64 PresetDays[] = {7, 30, 90, 180, 365};
    const JsonValue *m1 = Member(scheme, "1");
    const bool custom = KeyBool(m1, 5);
    TSeatFilterRange range;
    // A checked key 5 takes the end date from key 7, even when a preset sets the length.
    range.End = custom ? KeyDate(m1, 7, today) : today;
    for (int k = 0; k < 5; ++k)
        if (KeyBool(m1, k)) {
            range.Days = PresetDays[k];
            return range;
        }
    if (custom)
        range.Days = KeyDate(m1, 6, today).daysTo(KeyDate(m1, 7, today)) + 1;
    return range;
}

void ShowGrid6(const TStock &stock, const JsonValue &scheme, const std::vector<int> &attention,
               const QDate &today, TStringGrid &grid, TProgress progress)
{
    const TScheme s = ReadScheme(scheme, today);
    const int nYyb = stock.YybCount();
    const int nLhb = stock.LhbCount();
    std::vector<TSeatTally> tally(size_t(qMax(0, nYyb)));
    std::vector<char> watched;
    if (s.WatchedOnly) {
        // watched is filled only when the scheme asks for watched seats, and only for watch-list
        // entries inside the seat table.
        watched.assign(tally.size(), 0);
        for (int y : attention)
            if (y >= 0 && y < nYyb)
                watched[size_t(y)] = 1;
    }

    // Successes cost two bar lookups per record: gather only the records whose successes are shown
    // or tested, and look them up after the scan.
    auto tested = [&s](TFigure figure) {
        for (int k = 0; k < ConditionCount; ++k)
            if (ConditionKeys[k].Figure == figure)
                return s.Conditions[k].On;
        return false;
    };
    // The strong and hedging grids show buy and sell successes, so they need the follow-ups even
    // when no condition tests them.
    const bool needBuy = s.Figures == TFigureSet::Strong || tested(TFigure::BuySuccesses) || tested(TFigure::BuyRate);
    const bool needSell = s.Figures == TFigureSet::Hedging || tested(TFigure::SellSuccesses) || tested(TFigure::SellRate);
    std::vector<int> followed;

    const TDayWindow window(s.Range.End, 0, s.Range.Days);
    const TLhbRecord *recs = stock.LhbRecords();
    for (int i = 0; i < nLhb; ++i) {
        const TLhbRecord &r = recs[i];
        if (stock.ValidRecord(r) && window.Contains(r.Date)) {
            if (s.WatchedOnly && !watched[size_t(r.yId)])
                continue;
            TSeatTally &t = tally[size_t(r.yId)];
            ++t.Count;
            t.BuySum += r.Buy;
            t.SellSum += r.Sell;
            t.LastDate = qMax(t.LastDate, r.Date);
            if (r.Buy > r.Sell) {
                ++t.BuyCount;
                t.LastBuy = qMax(t.LastBuy, r.Date);
                if (needBuy)
                    followed.push_back(i);
            } else {
                // Equal amounts count as a sell.
                ++t.SellCount;
                t.LastSell = qMax(t.LastSell, r.Date);
                if (needSell)
                    followed.push_back(i);
            }
        }
        // Progress is reported for every record, including those outside the window, so the gauge
        // tracks the whole pass.
        progress(0, nLhb - 1, i);
    }
    // Successes are counted after the scan so that AddSuccesses can group the gathered records by
    // stock.
    if (!followed.empty())
        AddSuccesses(stock, followed, tally);

    grid.SetColCount(6);
    switch (s.Figures) {
    case TFigureSet::Active:
        grid.SetRowText(0, QStringLiteral("序号,席位名称,上榜次数,买入额,卖出额,最后上榜日期"));
        break;
    case TFigureSet::Strong:
        grid.SetRowText(0, QStringLiteral("序号,席位名称,买入次数,买入成功次数,买入成功率,最后上榜日期"));
        break;
    case TFigureSet::Hedging:
        grid.SetRowText(0, QStringLiteral("序号,席位名称,卖出次数,卖出成功次数,卖出成功率,最后上榜日期"));
        break;
    // Without a figure set, the header row is left as it is and columns 2 to 5 are blanked.
    case TFigureSet::None:
        break;
    }
    int row = 1;
    for (int y = 0; y < nYyb; ++y) {
        const TSeatTally &t = tally[size_t(y)];
        // A seat with no record in the window is never listed, whatever the conditions.
        if (t.Count < 1 || !Passes(t, s))
            continue;
        grid.SetCell(0, row, QStringLiteral(" "));
        grid.SetCell(1, row, StripText(stock.YybName(y)));
        switch (s.Figures) {
        case TFigureSet::Active:
            grid.SetCell(2, row, QString::number(t.Count));
            grid.SetCell(3, row, Fmt2(t.BuySum));
            grid.SetCell(4, row, Fmt2(t.SellSum));
            grid.SetCell(5, row, FormatYmd(t.LastDate));
            break;
        case TFigureSet::Strong:
            grid.SetCell(2, row, QString::number(t.BuyCount));
            grid.SetCell(3, row, QString::number(t.BuySuccesses));
            grid.SetCell(4, row, RateText(t.BuySuccesses, t.BuyCount));
            grid.SetCell(5, row, FormatYmd(t.LastBuy));
            break;
        case TFigureSet::Hedging:
            grid.SetCell(2, row, QString::number(t.SellCount));
            grid.SetCell(3, row, QString::number(t.SellSuccesses));
            grid.SetCell(4, row, RateText(t.SellSuccesses, t.SellCount));
            grid.SetCell(5, row, FormatYmd(t.LastSell));
            break;
        case TFigureSet::None:
            for (int col = 2; col < 6; ++col)
                grid.SetCell(col, row, QString());
            break;
        }
        ++row;
    }
    SortGrid(grid, 2, 1, row - 1, true, true);
    // When no seat passes, the grid's row count is left as it was.
    if (row > 1)
        grid.SetRowCount(row);
}
