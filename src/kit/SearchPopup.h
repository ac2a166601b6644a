#pragma once
// The drop-down of the search box (键盘精灵): while the user types, it lists what the active window
// can find for the text (codes, names, pinyin initials), best first; Up, Down, PgUp and PgDn move in
// it, Enter or a click picks, Esc closes it and empties the box. Enter with nothing picked is the
// box's own Enter.

#include <QListWidget>

#include <functional>
#include <vector>

class QLineEdit;
class TGridView;

// One line of the drop-down: a stock (code and name) or a seat (name only).
struct TSearchHit
{
    QString code;
    QString name;
};

// A window that answers the search box.
class TSearchSource
{
public:
    virtual ~TSearchSource() = default;
    virtual std::vector<TSearchHit> SearchHits(const QString &text, int max) = 0;
    // Selects the row of the hit as a search for it would; returns the text that finds it again.
    virtual QString SearchPick(const TSearchHit &hit) = 0;
};

// The hits of a grid's two columns (-1: none), from the grid's lookup made once per fill.
std::vector<TSearchHit> GridSearchHits(TGridView *grid, int codeCol, int nameCol, const QString &text, int max);

class TSearchPopup : public QListWidget
{
    Q_OBJECT
public:
    // The list lies inside host, above the edit (the search box sits in the status bar).
    TSearchPopup(QLineEdit *edit, QWidget *host);
    // The window asked for hits; none hides the list.
    std::function<TSearchSource *()> Source;
    // The most lines the list shows.
    static constexpr int MaxHits = 12;

    // Lists the hits for the edit's text now.
    void UpdateHits();
    // Picks the current line; false when none is current.
    bool PickCurrent();
    const std::vector<TSearchHit> &Hits() const { return m_hits; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Place();
    void Move(int by);

    QLineEdit *m_edit;
    std::vector<TSearchHit> m_hits;
    bool m_setting = false;
};
