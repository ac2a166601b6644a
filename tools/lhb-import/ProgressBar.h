#pragma once
// A progress bar on the standard error stream, drawn only when that stream is a terminal.

#include <QElapsedTimer>
#include <QString>

class TProgressBar
{
public:
    TProgressBar();
    ~TProgressBar();
    // Redraws at most ten times a second, and always when a phase begins or is complete.
    void Show(const QString &phase, qint64 done, qint64 total);
    // Clears the bar's line, so that the text after it starts on a clean line.
    void Clear();

private:
    bool m_terminal;
    bool m_drawn = false;
    QString m_phase;
    QElapsedTimer m_timer;
};
