#pragma once
// The seat follow-up study panel of the seat window: what followed the selected seat's net buys and net
// sells of the period at horizons of 1 to 20 bars (the study of lhb-report view 22), the average return
// path after its buys, and its successes under a horizon and threshold the user sets here. Those two
// settings belong to this panel only: the seat window's own views keep their fixed test.

#include "views/SeatStudy.h"
#include "views/ViewParams.h"

#include <QFrame>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class TGridView;
class TPathChartView;

// Horizons with fewer trades than this are greyed out.
constexpr int StudyFewTrades = 10;

class TSeatStudyPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TSeatStudyPanel(QWidget *parent = nullptr);

    QLabel *LabelSeat = nullptr;
    QLabel *LabelBuys = nullptr;
    QLabel *LabelSells = nullptr;
    TGridView *GridBuys = nullptr;
    TGridView *GridSells = nullptr;
    QSpinBox *EditBars = nullptr;
    QDoubleSpinBox *EditPercent = nullptr;
    QLabel *LabelSuccess = nullptr;
    TPathChartView *PathChart = nullptr;

    // Computes and shows the study of the seat over the period; yId < 0 shows the hint instead.
    void ShowSeat(int yId, const TViewParams &params);
    int Seat() const { return m_yId; }
    const TSeatStudy &Study() const { return m_study; }
    TStudyOptions Options() const;

private:
    void OptionsChanged();
    void Compute();
    void ShowSuccess();

    int m_yId = -1;
    TViewParams m_params;
    TSeatStudy m_study;
    bool m_busy = false;
    bool m_again = false;
};
