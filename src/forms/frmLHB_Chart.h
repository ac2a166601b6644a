#pragma once
// The seat window's chart panel, below its grids and hidden until the tool bar's "图表" button shows it:
// a page with the daily chart of the selected stock (its listings, the selected seat's trades) and a
// page with the selected seat's follow-up study. It follows the selection as the detail grids do, and
// computes only the page that is showing.

#include "views/ViewParams.h"

#include <QFrame>

#include <optional>

class QStackedWidget;
class QToolButton;
class TSeatStudyPanel;
class TSkinToolBar;
class TStockChartView;

// What the panel shows: a stock, a seat (its trades in the stock, its study) and the period.
struct TChartFocus
{
    int cId = -1;
    int yId = -1;
    TViewParams Params;
};

class TLhbChartPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TLhbChartPanel(QWidget *parent = nullptr);

    TSkinToolBar *Bar = nullptr;
    QToolButton *ButtonStock = nullptr;
    QToolButton *ButtonStudy = nullptr;
    QStackedWidget *Pages = nullptr;
    TStockChartView *Chart = nullptr;
    TSeatStudyPanel *Study = nullptr;

    // Takes the selection; the page that shows is brought up to date now, the other when it is shown.
    void Follow(const TChartFocus &focus);
    // The data may have changed (a mode ran): the next Follow computes again even for the same selection.
    void Invalidate();
    // 0: the stock's chart, 1: the seat's study.
    void ShowPage(int page);
    int Page() const;
    const TChartFocus &Focus() const { return m_focus; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Update();
    void ShowChart();

    TChartFocus m_focus;
    std::optional<TChartFocus> m_chartDone; // what the chart page shows
    std::optional<TChartFocus> m_studyDone; // what the study page shows (its stock does not count)
};
