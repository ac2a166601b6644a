/*
 * Registers view "22", which turns its SEAT argument into a seat index and draws the study into
 * both the Top and Bottom grids.
 */
#include "ReportViews.h"

#include "data/Stock.h"
#include "views/SeatStudy.h"

static const bool registered = RegisterReportView(
    {QStringLiteral("22"), {QStringLiteral("SEAT")},
     QStringLiteral("what followed a seat's net buys, then its net sells, 1 to 20 bars later"),
     [](const TReportContext &ctx, TReportGrids &g) {
         // An unknown seat ends the view at once, returning its text as the argument not found.
         const int yId = Stock.YybIndex(ctx.Args.at(0));
         if (yId < 0)
             return ctx.Args.at(0);
         ShowGrid22(Stock, ctx.Params, yId, g.Top, g.Bottom);
         return QString();
     }});
