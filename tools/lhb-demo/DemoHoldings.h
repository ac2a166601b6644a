#pragma once
// Realistic changes of the executives' holdings of some demo stocks, with the latest quote of each, as the
// service gateway's holdings file.

#include "DemoNames.h"

#include <QByteArray>

QByteArray MakeHoldings(const std::vector<TDemoStock> &stocks, const std::vector<qint32> &days, quint64 seed,
                        int count, int &written);
