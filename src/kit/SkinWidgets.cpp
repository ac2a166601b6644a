/*
 * Builds three kit controls on Qt frames. The tool bar keeps one horizontal row split by a
 * stretch: the m_leftCount left-aligned controls sit before it and right-aligned ones after it.
 * The check list stacks a caption over a list widget, and AddFilter adds a filter field and an
 * only-checked box that hide rows through ApplyFilter, which rebuilds a TPinyinIndex of the row
 * texts only after the list's model has changed. The splitter resizes, through its parent's
 * TAlignLayout, the visible control aligned to its own edge just before it.
 */
#include "Skin.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

// The kit's own controls: the tool bar row, the captioned check list and the splitter bar.

TSkinToolBar::TSkinToolBar(QWidget *parent) : QFrame(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(2, 2, 2, 2);
    m_row->setSpacing(0);
    // The stretch starts at index 0 and left controls are inserted in front of it, so it always
    // sits at index m_leftCount.
    m_row->addStretch(1);
}

void TSkinToolBar::AddControl(QWidget *w, TAlign align)
{
    w->setParent(this);
    // With two left controls at 0 and 1 and the stretch at 2, a right control lands at 3, pushing
    // earlier right ones further right.
    if (align == TAlign::Right)
        m_row->insertWidget(m_leftCount + 1, w); // right after the stretch: left of earlier right ones
    else
        m_row->insertWidget(m_leftCount++, w);
    w->show();
}

void TSkinToolBar::MoveToLeftEnd(QWidget *w)
{
    const int at = m_row->indexOf(w);
    // Only a left-aligned control moves; one at or after the stretch, or not in the row, stays
    // put.
    if (at < 0 || at >= m_leftCount)
        return;
    m_row->removeWidget(w);
    // After the removal the left part holds m_leftCount - 1 widgets, so this index is its last
    // slot, just before the stretch.
    m_row->insertWidget(m_leftCount - 1, w);
}

TSkinCheckList::TSkinCheckList(QWidget *parent)
    : QFrame(parent), Caption(new QLabel(this)), List(new QListWidget(this))
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(Caption);
    box->addWidget(List, 1);
    Caption->setObjectName(QStringLiteral("CheckListCaption"));
    List->setMouseTracking(true);
    // Row inserts, removals and resets mark the pinyin keys stale, so ApplyFilter rebuilds them
    // before it next matches.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(List->model(), signal, this, [this]() { m_keysStale = true; });
    connect(List->model(), &QAbstractItemModel::modelReset, this, [this]() { m_keysStale = true; });
}

void TSkinCheckList::AddFilter(const QString &placeholder, const QString &onlyCheckedCaption)
{
    // A second call adds nothing, so the filter widgets exist once.
    if (Filter)
        return;
    Filter = new QLineEdit(this);
    Filter->setObjectName(QStringLiteral("CheckListFilter"));
    Filter->setPlaceholderText(placeholder);
    Filter->setToolTip(placeholder);
    Filter->setClearButtonEnabled(true);
    OnlyChecked = new QCheckBox(onlyCheckedCaption, this);
    OnlyChecked->setObjectName(QStringLiteral("CheckListOnlyChecked"));
    auto *box = static_cast<QVBoxLayout *>(layout());
    // Indices 1 and 2 put the field and the box between the caption at 0 and the list.
    box->insertWidget(1, Filter);
    box->insertWidget(2, OnlyChecked);
    connect(Filter, &QLineEdit::textChanged, this, &TSkinCheckList::ApplyFilter);
    connect(OnlyChecked, &QCheckBox::toggled, this, &TSkinCheckList::ApplyFilter);
}

void TSkinCheckList::ApplyFilter()
{
    if (!Filter)
        return;
    const QString text = Filter->text().trimmed();
    // The keys are rebuilt only when there is text to match, so an empty filter never builds the
    // index and the stale flag stays set until then; key i is built from row i.
    if (m_keysStale && !text.isEmpty()) {
        m_keys = TPinyinIndex();
        for (int i = 0; i < List->count(); ++i)
            m_keys.Add(QString(), List->item(i)->text());
        m_keysStale = false;
    }
    const bool only = OnlyChecked->isChecked();
    // Rows are hidden only where their state changes: hiding is the costly part on thousands of rows.
    List->setUpdatesEnabled(false);
    for (int i = 0; i < List->count(); ++i) {
        // A row hides when only-checked is on and it is not checked, or when the filter text is
        // non-empty and its key does not match.
        const bool hide = (only && List->item(i)->checkState() != Qt::Checked) || (!text.isEmpty() && !m_keys.Matches(i, text));
        if (List->isRowHidden(i) != hide)
            List->setRowHidden(i, hide);
    }
    List->setUpdatesEnabled(true);
}

TSkinSplitter::TSkinSplitter(QWidget *parent, TAlign align) : QFrame(parent), m_align(align)
{
    const bool horizontal = align == TAlign::Top || align == TAlign::Bottom;
    setCursor(horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
}

QWidget *TSkinSplitter::Neighbour() const
{
    // The control aligned to the same edge just before the splitter.
    auto *layout = qobject_cast<TAlignLayout *>(parentWidget() ? parentWidget()->layout() : nullptr);
    if (!layout)
        return nullptr;
    QWidget *before = nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *w = layout->itemAt(i)->widget();
        if (w == this)
            return before;
        // Hidden controls are skipped, so the nearest visible one on the same edge is sized;
        // reaching the splitter returns it, null when none comes before.
        if (w && layout->AlignOf(w) == m_align && !w->isHidden())
            before = w;
    }
    return nullptr;
}

void TSkinSplitter::mousePressEvent(QMouseEvent *e)
{
    m_pressAt = e->globalPosition().toPoint();
    auto *layout = qobject_cast<TAlignLayout *>(parentWidget()->layout());
    QWidget *n = Neighbour();
    // The extent at press time is the base of every later move, so a drag is measured from the
    // press point and never accumulates.
    m_startExtent = layout && n ? layout->Extent(n) : 0;
}

void TSkinSplitter::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    auto *layout = qobject_cast<TAlignLayout *>(parentWidget()->layout());
    QWidget *n = Neighbour();
    if (!layout || !n)
        return;
    const QPoint d = e->globalPosition().toPoint() - m_pressAt;
    int delta = 0;
    // Right and bottom neighbours grow as the mouse moves left or up, hence the negation.
    switch (m_align) {
    case TAlign::Left: delta = d.x(); break;
    case TAlign::Right: delta = -d.x(); break;
    case TAlign::Top: delta = d.y(); break;
    case TAlign::Bottom: delta = -d.y(); break;
    default: break;
    }
    // The extent never drops below 20: a start of 100 dragged 90 left on a Left splitter gives 20,
    // not 10.
    layout->SetExtent(n, qMax(20, m_startExtent + delta));
    // Applying the layout at once keeps the neighbour following the mouse.
    layout->activate();
    emit Moved();
}
