/*
 * Registers four report views as the program loads; each lambda draws from the shared Stock data
 * into one report grid. Views "2" and "4" take no arguments, while "21" and "211" first turn their
 * SEAT and CODE text into indices and stop early when a lookup fails. Each lambda returns empty
 * text on success or the argument it could not find.
 */
#include "ReportViews.h"

#include "data/Stock.h"
#include "views/DetailDays.h"
#include "views/LeadingSeats.h"
#include "views/WatchedSeats.h"

// The && chain runs each later registration only while every earlier one has returned true.
static const bool registered = RegisterReportView(
    {QStringLiteral("2"), {}, QStringLiteral("the leading seats of --type 0, 1 or 2"),
     [](const TReportContext &ctx, TReportGrids &g) {
         ShowGrid2(Stock, ctx.Params, ctx.Type, g.Left);
         return QString();
     }})
    && RegisterReportView(
        {QStringLiteral("21"), {QStringLiteral("SEAT")}, QStringLiteral("the stocks a seat was listed for"),
         [](const TReportContext &ctx, TReportGrids &g) {
             // A negative index means no such seat, so the seat text is returned as the argument
             // not found.
             const int yId = Stock.YybIndex(ctx.Args.at(0));
             if (yId < 0)
                 return ctx.Args.at(0);
             ShowGrid21(Stock, ctx.Params, yId, DetailDays(2, ctx.Params.Days, nullptr), g.Top);
             return QString();
         }})
    && RegisterReportView(
        {QStringLiteral("211"), {QStringLiteral("CODE"), QStringLiteral("SEAT")},
         QStringLiteral("a seat's records in one stock"),
         [](const TReportContext &ctx, TReportGrids &g) {
             const int cId = Stock.CodeIndex(ctx.Args.at(0));
             if (cId < 0)
                 return ctx.Args.at(0);
             // CODE is checked before SEAT, so when both are unknown only CODE is reported.
             const int yId = Stock.YybIndex(ctx.Args.at(1));
             if (yId < 0)
                 return ctx.Args.at(1);
             ShowGrid211(Stock, ctx.Params, cId, yId, DetailDays(2, ctx.Params.Days, nullptr), g.Bottom);
             return QString();
         }})
    && RegisterReportView(
        {QStringLiteral("4"), {}, QStringLiteral("the watched seats (settings file or --attention)"),
         [](const TReportContext &ctx, TReportGrids &g) {
             ShowGrid4(Stock, ctx.Params, WatchList(ctx), g.Left);
             return QString();
         }});
