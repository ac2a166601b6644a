#pragma once
// The seat window's stored settings: the watch list run.lhb.attention (an array of seat indexes) and
// the seat scheme run.lhb.filter (an object), with the defaults set when the window is created.

#include "app/Json.h"
#include "kit/CellStyle.h"

#include <vector>

// The unit the grids draw amounts in, run.lhb.unit (0 yuan, 1 ten-thousands, 2 hundred millions);
// yuan when it is absent or holds anything else.
TAmountUnit StoredAmountUnit(const TMVJson &json);
void StoreAmountUnit(TMVJson &json, TAmountUnit unit);

// The scheme the window starts from when none is stored.
extern const char *const DefaultSeatScheme;

// Stores the defaults of run.lhb.attention and run.lhb.filter where they are absent or null.
void SetLhbDefaults(TMVJson &json);
// The seat an element of the watch list names: an integer (also one written as 3.0) that is an index of
// the seat table, 0 <= yId < seatCount; -1 for anything else (a fraction, a text, a number out of range).
int WatchedSeat(const JsonValue &element, int seatCount);
// The seats the watch list names, in list order, each once (at its first place); elements that name no
// seat are left out. Nothing for a non-array.
std::vector<int> AttentionList(const JsonValue *attention, int seatCount);
// The watch list after a check mark of the seat changed: the seats the stored list names without yId,
// then yId when it is checked. Elements that name no seat of the table are dropped.
JsonValue ToggleAttention(const JsonValue *attention, int yId, bool checked, int seatCount);

struct TStudyOptions;
// The seat study's success horizon and threshold, stored by the seat window as run.lhb.study.bars and
// run.lhb.study.percent. A stored number beyond the bounds (1 to 20 bars, 0 to 100 percent) gives the
// nearest bound, a fraction of a bar is cut off; anything else (absent, a text, not finite) gives the default.
TStudyOptions StoredStudyOptions(const TMVJson &json);
void StoreStudyOptions(TMVJson &json, const TStudyOptions &options);
