#pragma once
// The built-in configuration tree and the run subtree's round trip through the settings file.

#include <QTimer>

class TMVJson;

// Rebuilds app, data, msg, upd and url from the built-in values, in that order.
void BuildDefaultTree(TMVJson &json);
// Reads the settings file named by app.run into run and fills the window-size defaults.
void LoadRunSubtree(TMVJson &json);
// Writes run to the settings file named by app.run; false when the file could not be written.
bool SaveRunSubtree(const TMVJson &json);

// Saves the run subtree shortly after each change a user makes, so that a run that ends otherwise than
// by closing the main window (a signal, a crash, a power cut) keeps what was changed before. The main
// window owns the one instance while it lives; the save at exit stays.
class TRunSaver
{
public:
    explicit TRunSaver(const TMVJson &json);
    ~TRunSaver();
    TRunSaver(const TRunSaver &) = delete;
    TRunSaver &operator=(const TRunSaver &) = delete;

    // Windows call it after they changed the run subtree (a seat checked, a scheme stored, an option):
    // the subtree is saved Delay ms later, once for a burst of changes. Nothing happens without a saver.
    static void Changed();
    // Whether a save is due.
    static bool Pending();
    static constexpr int Delay = 300;

private:
    const TMVJson &m_json;
    QTimer m_timer;
    static TRunSaver *s_current;
};
