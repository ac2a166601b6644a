/*
 * Keeps the seat window's settings in the run tree. SetLhbDefaults fills run.lhb.attention and
 * run.lhb.filter when they are absent. The watch-list helpers turn a stored array into distinct
 * seat indexes that fit the table. The remaining functions read and write the amount unit and the
 * study horizon and threshold, checking ranges on reading.
 */
#include "LhbSettings.h"

#include "views/SeatStudy.h"

#include <algorithm>
#include <cmath>

// SeatFilter reads this as follows: member "1" key "0" picks the first preset window, member "2"
// key "2" picks the active-seat figures, and the empty member "3" turns no condition on.
const char *const DefaultSeatScheme = R"({"1":{"0":true},"2":{"0":true,"2":true},"3":{}})";

void SetLhbDefaults(TMVJson &json)
{
    if (JsonPath::Probe(json.Run, QStringLiteral("run.lhb.attention")).is_null())
        json.Put(QStringLiteral("run.lhb.attention"), JsonValue::array());
    if (JsonPath::Probe(json.Run, QStringLiteral("run.lhb.filter")).is_null())
        json.Put(QStringLiteral("run.lhb.filter"), JsonValue::parse(DefaultSeatScheme));
}

int WatchedSeat(const JsonValue &element, int seatCount)
{
    qint64 y = -1;
    // An unsigned value is compared before the cast, so one beyond the qint64 range cannot wrap
    // into a seat index.
    if (element.is_number_unsigned()) {
        const quint64 u = element.get<quint64>();
        y = u < quint64(seatCount) ? qint64(u) : -1;
    } else if (element.is_number_integer()) {
        y = element.get<qint64>();
    } else if (element.is_number_float()) {
        const double d = element.get<double>();
        // Only a whole number within the table; the comparison also turns NaN away.
        if (d >= 0 && d < double(seatCount) && d == std::floor(d))
            y = qint64(d);
    }
    return y >= 0 && y < seatCount ? int(y) : -1;
}

std::vector<int> AttentionList(const JsonValue *attention, int seatCount)
{
    std::vector<int> out;
    if (!attention || !attention->is_array() || seatCount <= 0)
        return out;
    std::vector<bool> listed(size_t(seatCount), false);
    for (const JsonValue &v : *attention) {
        const int y = WatchedSeat(v, seatCount);
        if (y >= 0 && !listed[size_t(y)]) {
            listed[size_t(y)] = true;
            out.push_back(y);
        }
    }
    return out;
}

JsonValue ToggleAttention(const JsonValue *attention, int yId, bool checked, int seatCount)
{
    JsonValue list = JsonValue::array();
    // Rebuilding from AttentionList drops duplicates and bad elements. It also moves a checked
    // seat to the end: [1, 3] with 1 checked gives [3, 1].
    for (int y : AttentionList(attention, seatCount))
        if (y != yId)
            list.push_back(y);
    if (checked && yId >= 0 && yId < seatCount)
        list.push_back(yId);
    return list;
}

TAmountUnit StoredAmountUnit(const TMVJson &json)
{
    const qint64 u = json.I(QStringLiteral("run.lhb.unit"));
    return u == 1 ? TAmountUnit::Wan : u == 2 ? TAmountUnit::Yi : TAmountUnit::Yuan;
}

void StoreAmountUnit(TMVJson &json, TAmountUnit unit)
{
    json.Put(QStringLiteral("run.lhb.unit"), int(unit));
}

TStudyOptions StoredStudyOptions(const TMVJson &json)
{
    TStudyOptions options;
    const auto number = [&](const char *key, double fallback, double lo, double hi) {
        const JsonValue v = JsonPath::Probe(json.Run, QStringLiteral("run.lhb.study.") + QLatin1String(key));
        const double d = v.is_number() ? v.get<double>() : fallback;
        // A NaN or infinite value falls back to the default rather than being clamped. For bars,
        // the int cast then cuts off a fraction, so 7.9 becomes 7.
        return std::isfinite(d) ? std::clamp(d, lo, hi) : fallback;
    };
    options.SuccessBars = int(number("bars", options.SuccessBars, 1, StudyPathBars));
    options.SuccessPercent = number("percent", options.SuccessPercent, 0, 100);
    return options;
}

void StoreStudyOptions(TMVJson &json, const TStudyOptions &options)
{
    json.Put(QStringLiteral("run.lhb.study.bars"), options.SuccessBars);
    json.Put(QStringLiteral("run.lhb.study.percent"), options.SuccessPercent);
}
