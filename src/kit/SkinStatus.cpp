#include "Skin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

// The status bar of the main window: the text panel and the progress gauge.

void TSkinKit::SetProgress(int min, int max, int position)
{
    if (max <= min || !SkinForm || !SkinForm->Gauge)
        return;
    QProgressBar *g = SkinForm->Gauge;
    const int percent = int((long long)(position - min) * 100 / ((long long)max - min));
    const int gaugeSpan = g->maximum() - g->minimum();
    const int current = gaugeSpan > 0 ? int((long long)(g->value() - g->minimum()) * 100 / gaugeSpan) : -1;
    if (percent == current)
        return;
    g->setMaximum(max);
    g->setMinimum(min);
    g->setValue(qBound(min, position, max));
    const bool wasVisible = g->isVisible();
    g->setVisible(min < position && position < max);
    // Pending repaints run, at most every 25 ms (and whenever the gauge appears or goes), so that a
    // computation is not slowed by a hundred repaints; user input waits until it is done, so no
    // handler re-enters a view.
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < 25 && wasVisible == g->isVisible())
        return;
    sinceLast.start();
    ++PumpCount;
    ++Pumping;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --Pumping;
}

void TSkinKit::ShowStatus(const QString &text)
{
    if (SkinForm && SkinForm->Panel)
        SkinForm->Panel->setText(text);
}
