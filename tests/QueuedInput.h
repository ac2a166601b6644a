#pragma once
// User input as the window system delivers it: queued, and taken only by an event loop that accepts
// user input (QTest's own clicks are delivered at once, whatever loop runs). GUI tests use it to see
// whether input is served while the program waits.
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// Queues a left click in the middle of a widget.
inline void QueueClick(QWidget *w)
{
    QWidget *top = w->window();
    const QPointF local = w->mapTo(top, w->rect().center());
    const QPointF global = top->mapToGlobal(local);
    QWindowSystemInterface::handleMouseEvent(top->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(top->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
}

// Queues a key typed into the window that holds a widget (it goes to that window's focus widget).
inline void QueueKey(QWidget *w, Qt::Key key, const QString &text)
{
    QWindow *window = w->window()->windowHandle();
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}
