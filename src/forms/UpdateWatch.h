#pragma once
// The main window's view of a data update: while a download program runs in the client's folder (it
// holds Setting/Download.lock) the status bar says so, and when it has replaced data tables after the
// images were loaded, the user is told that the new data take effect at the next start. The loaded
// images stay as they are: the seat window's grids and drill-downs carry stock and seat numbers of the
// loaded tables, which a new table may number differently.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QMainWindow;

class TUpdateWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int PollMs = 1000;
    static constexpr int StartGraceMs = 15000; // how long a started update may take to take its lock

    explicit TUpdateWatch(QMainWindow *window);

    // The client has just started the download program, or a script that installs and starts it.
    void Started();
    bool Running() const { return m_running; }
    // The status bar's note while an update runs.
    QLabel *Note() const;
    // One look at the lock, as the timer takes it.
    void Poll();

    // True when a process on this machine that is still alive holds the download program's lock.
    static bool LockHeld(const QString &lockFile);

signals:
    // An update ended; tablesChanged when it replaced tables that the images were loaded from.
    void Ended(bool tablesChanged);

private:
    QHash<QString, QString> Tables() const; // path -> size and time
    void End();

    QPointer<QLabel> m_note;
    QTimer m_timer;
    QHash<QString, QString> m_loaded; // the tables as they were when the watch began or last told
    bool m_running = false;
    bool m_waiting = false;  // started by the client, the lock not seen yet
    qint64 m_startedAt = 0;
    bool m_telling = false;
};
