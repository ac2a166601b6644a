/*
 * Draws a one-line text progress bar on stderr, redrawn in place after a carriage return. Show
 * throttles redraws with a timer, and Clear, also run by the destructor, blanks the line once it
 * has been drawn.
 */
#include "ProgressBar.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

TProgressBar::TProgressBar() : m_terminal(isatty(fileno(stderr)) != 0)
{
    m_timer.start();
}

TProgressBar::~TProgressBar()
{
    Clear();
}

void TProgressBar::Show(const QString &phase, qint64 done, qint64 total)
{
    if (!m_terminal)
        return;
    const bool edge = phase != m_phase || done >= total;
    if (!edge && m_timer.elapsed() < 100)
        return;
    m_timer.restart();
    m_phase = phase;
    const int width = 40;
    // A total of 0 or less shows 100; e.g. 37 of 200 gives 18 percent and 7 of 40 marks.
    const int percent = total > 0 ? int(qMin<qint64>(100, done * 100 / total)) : 100;
    const int filled = percent * width / 100;
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(width - filled, '.');
    std::fprintf(stderr, "\r[%s] %3d%% %-8s", bar.constData(), percent, phase.toUtf8().constData());
    std::fflush(stderr);
    m_drawn = true;
}

void TProgressBar::Clear()
{
    if (!m_drawn)
        return;
    std::fprintf(stderr, "\r%*s\r", 60, "");
    std::fflush(stderr);
    m_drawn = false;
}
