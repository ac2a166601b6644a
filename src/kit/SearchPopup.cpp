/*
 * Shows a drop-down of search hits above a line edit and drives it from the edit's keys. Each text
 * change calls UpdateHits, which asks the source returned by Source for hits, fills the list and
 * places it above the box. An event filter on the edit routes Esc, the arrow and page keys, and
 * Enter. PickCurrent hands the chosen hit to the source and writes the returned text back into the
 * edit while m_setting is set, so that this change does not relist hits. GridSearchHits answers a
 * search from a grid's pinyin index.
 */
#include "SearchPopup.h"

#include "kit/GridView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

std::vector<TSearchHit> GridSearchHits(TGridView *grid, int codeCol, int nameCol, const QString &text, int max)
{
    std::vector<TSearchHit> hits;
    // Find returns at most max row indices into the index; each becomes a code and name pair.
    const TPinyinIndex &index = grid->Lookup(codeCol, nameCol);
    for (int i : index.Find(text, max))
        hits.push_back({index.Code(i), index.Name(i)});
    return hits;
}

TSearchPopup::TSearchPopup(QLineEdit *edit, QWidget *host) : QListWidget(host), m_edit(edit)
{
    setObjectName(QStringLiteral("SearchPopup"));
    // With no focus of its own, the list leaves keyboard focus in the edit, so the filter keeps
    // receiving the keys.
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    hide();
    edit->installEventFilter(this);
    // Skips text that PickCurrent writes itself; otherwise picking would reopen the list.
    connect(edit, &QLineEdit::textChanged, this, [this]() {
        if (!m_setting)
            UpdateHits();
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        setCurrentItem(item);
        PickCurrent();
    });
}

void TSearchPopup::UpdateHits()
{
    TSearchSource *source = Source ? Source() : nullptr;
    const QString text = m_edit->text().trimmed();
    // Empty or blank text, or no source, gives no hits, and the list is hidden.
    m_hits = source && !text.isEmpty() ? source->SearchHits(text, MaxHits) : std::vector<TSearchHit>{};
    clear();
    if (m_hits.empty()) {
        hide();
        return;
    }
    for (const TSearchHit &h : m_hits) {
        // Hits without a code (seats) show the name only.
        const QString line = h.code.isEmpty() ? h.name : h.code + QStringLiteral("  ") + h.name;
        auto *item = new QListWidgetItem(line, this);
        item->setToolTip(h.name);
    }
    // Nothing is current until an arrow key moves into the list: Enter alone stays the box's search.
    setCurrentRow(-1);
    Place();
    show();
    raise();
}

void TSearchPopup::Place()
{
    QWidget *host = parentWidget();
    // The height is sized to fit every row, since both scroll bars are off: one row's height times
    // the count, plus the frame.
    const int h = sizeHintForRow(0) * count() + 2 * frameWidth();
    // The width is at least the edit's width or 300, widened to the longest line plus 24, and
    // capped at the host's width.
    int w = qMax(m_edit->width(), 300);
    for (int i = 0; i < count(); ++i)
        w = qMax(w, fontMetrics().horizontalAdvance(item(i)->text()) + 24);
    w = qMin(w, host->width());
    // Right-aligned with the box and standing on it; the box is at the bottom of the window.
    const QPoint boxTopRight = m_edit->mapTo(host, QPoint(m_edit->width(), 0));
    // The bottom edge sits on the box's top and the right edge on its right. Clamping at 0 keeps
    // the list inside the host.
    setGeometry(qMax(0, boxTopRight.x() - w), qMax(0, boxTopRight.y() - h), w, h);
}

void TSearchPopup::Move(int by)
{
    if (count() == 0)
        return;
    // With nothing current, Down and PgDn go to row 0, while Up and PgUp leave no row current.
    // Otherwise the move is clamped: with 5 rows and row 3 current, PgDn (+11) lands on row 4.
    const int row = currentRow() < 0 ? (by > 0 ? 0 : -1) : qBound(0, currentRow() + by, count() - 1);
    setCurrentRow(row);
}

bool TSearchPopup::PickCurrent()
{
    const int row = currentRow();
    TSearchSource *source = Source ? Source() : nullptr;
    if (row < 0 || row >= int(m_hits.size()) || !source) {
        hide();
        return false;
    }
    // The hit is copied before hide() and SearchPick run.
    const TSearchHit hit = m_hits[size_t(row)];
    hide();
    const QString again = source->SearchPick(hit);
    // The box takes the text that finds the row again, so that Enter moves on from it.
    m_setting = true;
    m_edit->setText(again);
    m_setting = false;
    return true;
}

bool TSearchPopup::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_edit && e->type() == QEvent::FocusOut) {
        hide();
    } else if (watched == m_edit && e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        // A page moves 11 rows.
        const int page = MaxHits - 1;
        switch (key->key()) {
        case Qt::Key_Escape:
            hide();
            m_edit->clear();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            // When the list is hidden, these keys pass on to the edit.
            if (!isVisible())
                return false;
            Move(key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_PageDown ? page : -page);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // If no source answers, this returns false, so the edit still gets its own Enter.
            if (isVisible() && currentRow() >= 0)
                return PickCurrent();
            hide();
            // Enter with no current row closes the list and lets the edit handle the key.
            return false;
        default:
            break;
        }
    }
    return QListWidget::eventFilter(watched, e);
}
