#pragma once
// What the seat analysis window's source files share: the two colours of its mode buttons, the gauge
// its views report progress to, and a test of the current mode.

#include "kit/Skin.h"
#include "views/Progress.h"

#include <QColor>

#include <algorithm>
#include <initializer_list>

namespace FormLHB {

inline const QColor Idle(138, 138, 138);
inline const QColor Active(238, 238, 238);

inline TProgress Gauge()
{
    return TProgress([](int min, int max, int pos) { SkinKit.SetProgress(min, max, pos); });
}

inline bool In(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

} // namespace FormLHB
