#pragma once
// The seat analysis window: seven tool modes over the disclosure data, a left grid with the list of the
// current mode and two detail grids that follow its selected row.

#include "kit/SearchPopup.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QFrame;
class QSpinBox;
class QToolButton;
class TFormLHB_Filter;
class TLhbChartPanel;
class TGridView;
class TSkinCheckList;
class TSkinSplitter;
class TSkinToolBar;
struct TViewParams;

class TFormLHB : public QWidget, public TSearchSource
{
    Q_OBJECT
public:
    explicit TFormLHB(QWidget *parent = nullptr);

    TSkinCheckList *CheckListAttention = nullptr;
    double PanelScale = 0.6;
    int ToolTag = 0;
    TSkinToolBar *ToolBar = nullptr;
    QComboBox *ComboChoice = nullptr;
    QDateEdit *EditDate = nullptr;
    QSpinBox *EditDay = nullptr;
    QToolButton *ButtonOk = nullptr;
    QToolButton *ButtonAttention = nullptr;
    QToolButton *ButtonFilter = nullptr;
    QComboBox *ComboUnit = nullptr;
    QFrame *PanelLeft = nullptr;
    QFrame *PanelRight = nullptr;
    QFrame *PanelTop = nullptr;
    QFrame *PanelBottom = nullptr;
    TGridView *GridLeft = nullptr;
    TGridView *GridTop = nullptr;
    TGridView *GridBottom = nullptr;
    QPointer<TFormLHB_Filter> FormFilter;
    // The chart panel below the grids and its tool bar button (frmLHB_Chart.cpp); hidden at first.
    QToolButton *ButtonChart = nullptr;
    TLhbChartPanel *PanelChart = nullptr;

    // The tool button of a mode (1..7) or of " 计算 " (10).
    QToolButton *ModeButton(int tag) const;
    void ToolButtonClick(QToolButton *sender);
    void GridClick(TGridView *sender);
    Q_INVOKABLE void Search(const QString &s);
    // The search box's drop-down: stocks in modes 1, 3, 5 and 7, seats in modes 2, 4 and 6.
    std::vector<TSearchHit> SearchHits(const QString &text, int max) override;
    QString SearchPick(const TSearchHit &hit) override;
    void ShowListAttention();
    // The day count of the detail views.
    int DetailDayCount() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void FormResize();
    void PanelResize();
    void RunMode(QToolButton *sender);
    void ListClickCheck(class QListWidgetItem *item);
    void SelectSeatInList();
    TViewParams Params() const;
    int CodeOf(const TGridView *grid) const;
    int SeatOf(const TGridView *grid) const;
    // The code and name columns of the left grid that the drop-down looks in (-1: none).
    std::pair<int, int> LookupColumns() const;
    // The file name an export of the grid offers: the view, its end date and its day count.
    QString ExportName(const TGridView *grid) const;

    TSkinSplitter *m_splitter = nullptr;
    bool m_busy = false;
    // The last search and the rows it ran on: the same text again moves on to the next match.
    QString m_lastSearch;
    int m_lastSearchGeneration = -1;

    // The chart panel: made with the window, shown by its button, following the selected rows.
    void CreateChartPanel();
    void ShowChartPanel(bool on);
    void FollowChart(TGridView *sender);
    TSkinSplitter *m_chartSplitter = nullptr;
    bool m_chartSized = false;
};
