/*
 * Builds the skinned widgets in code. Each Create method makes a Qt control, optionally tags it
 * with a skinElement property for the style sheet's selectors, and hands it to Place. Place
 * chooses the placement by parent type: a skin tool bar's row, the status bar, or the parent's
 * TAlignLayout with absolute position for TAlign::None. Fixed widths come from MeasureText at the
 * skin's pixel font height plus a per-control margin. One global SkinKit instance holds the shared
 * state.
 */
#include "Skin.h"

#include "data/Dates.h"
#include "kit/GridView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWebEngineView>

// The factory: every skinned control is made and placed here.

TSkinKit SkinKit;

void SetSkinElement(QWidget *w, const char *element)
{
    // The style sheet selects on this property, so the widget must be repolished for the new value
    // to take effect.
    w->setProperty("skinElement", QString::fromLatin1(element));
    Repolish(w);
}

QString SkinElement(const QWidget *w)
{
    return w->property("skinElement").toString();
}

void Repolish(QWidget *w)
{
    // Unpolishing then polishing makes the style re-evaluate selectors against the current
    // properties.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

namespace {

// Puts a control into its parent: tool bars keep rows, other parents lay children out by alignment.
void Place(QWidget *w, QWidget *parent, TAlign align, int left = 0, int top = 0)
{
    if (auto *bar = qobject_cast<TSkinToolBar *>(parent)) {
        bar->AddControl(w, align);
        return;
    }
    // In the status bar the text panel fills the bar; right-aligned controls stand left of the gauge.
    if (auto *status = qobject_cast<QStatusBar *>(parent)) {
        // Client controls get stretch 1 and fill the free width; others take their own width.
        if (align == TAlign::Right)
            status->insertPermanentWidget(1, w);
        else
            status->addWidget(w, align == TAlign::Client ? 1 : 0);
        return;
    }
    // Only the layout path sets the parent here; the tool bar and status bar paths reparent
    // through their own add calls.
    w->setParent(parent);
    TAlignLayout::Of(parent)->AddAligned(w, align);
    if (align == TAlign::None)
        w->move(left, top);
    // A child added to an already visible parent stays hidden until shown.
    w->show();
}

} // namespace

QString TSkinKit::Text(const QString &key, const QString &fallback) const
{
    // A key missing from the skin's table returns the fallback.
    return Strings.value(key, fallback);
}

int TSkinKit::FontHeight()
{
    return 12;
}

QFrame *TSkinKit::CreateBevel(QWidget *parent, TAlign align)
{
    auto *bevel = new QFrame(parent);
    bevel->setObjectName(QStringLiteral("Bevel"));
    // Top and bottom bevels are horizontal lines, left and right ones vertical, free ones a box;
    // Client keeps QFrame's default shape.
    switch (align) {
    case TAlign::Top:
    case TAlign::Bottom: bevel->setFrameShape(QFrame::HLine); break;
    case TAlign::Left:
    case TAlign::Right: bevel->setFrameShape(QFrame::VLine); break;
    case TAlign::None: bevel->setFrameShape(QFrame::Box); break;
    case TAlign::Client: break;
    }
    bevel->resize(2, 2);
    Place(bevel, parent, align);
    // Gives the bevel a 2-pixel extent only when the parent is laid out by TAlignLayout.
    if (auto *l = qobject_cast<TAlignLayout *>(parent->layout()))
        l->SetExtent(bevel, 2);
    return bevel;
}

QPushButton *TSkinKit::CreateButton(QWidget *parent, const QString &caption, TAlign align)
{
    auto *b = new QPushButton(caption, parent);
    SetSkinElement(b, "toolbutton");
    Place(b, parent, align);
    // Sets the width after placing: the caption's width at the skin font height plus 10.
    b->setFixedWidth(MeasureText(parent, caption, FontHeight()) + 10);
    return b;
}

// Always records groupIndex. For exclusive groups other than 0, it finds or creates one
// QButtonGroup per group number among the parent's direct children by its object name, so buttons
// with the same number share one group.
static void JoinGroup(QAbstractButton *b, QWidget *parent, int group, bool exclusive)
{
    b->setProperty("groupIndex", group);
    if (!exclusive || group == 0)
        return;
    const QString name = QStringLiteral("RadioGroup%1").arg(group);
    auto *g = parent->findChild<QButtonGroup *>(name, Qt::FindDirectChildrenOnly);
    if (!g) {
        g = new QButtonGroup(parent);
        g->setObjectName(name);
    }
    g->addButton(b);
}

QCheckBox *TSkinKit::CreateCheckBox(QWidget *parent, const QString &caption, int group, int left, int top)
{
    auto *c = new QCheckBox(caption, parent);
    // Check boxes are never put in a button group, only tagged.
    JoinGroup(c, parent, group, false);
    Place(c, parent, TAlign::None, left, top);
    c->adjustSize();
    return c;
}

QRadioButton *TSkinKit::CreateRadioButton(QWidget *parent, const QString &caption, int group, int left, int top)
{
    auto *r = new QRadioButton(caption, parent);
    SetSkinElement(r, "radiobox");
    // Group 0 radios are exclusive among their siblings by auto-exclusivity. Other groups get
    // their exclusivity from their QButtonGroup instead.
    r->setAutoExclusive(group == 0);
    JoinGroup(r, parent, group, true);
    Place(r, parent, TAlign::None, left, top);
    r->adjustSize();
    return r;
}

QComboBox *TSkinKit::CreateComboBox(QWidget *parent, TAlign align, const QString &items, int left, int top)
{
    auto *c = new QComboBox(parent);
    if (!items.isEmpty()) {
        FillComboBox(c, items);
        c->setCurrentIndex(0);
    }
    Place(c, parent, align, left, top);
    return c;
}

QLineEdit *TSkinKit::CreateEdit(QWidget *parent, TAlign align, int left, int top, int width, int height)
{
    // Created without a parent; PlaceControl parents it.
    auto *e = new QLineEdit;
    PlaceControl(e, parent, align, left, top, width, height);
    return e;
}

QDateEdit *TSkinKit::CreateDateEdit(QWidget *parent, TAlign align)
{
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    Place(d, parent, align);
    // The width fits a sample date's digits at the skin font height, plus 18.
    d->setFixedWidth(MeasureText(d, QStringLiteral("0000/00/00"), FontHeight()) + 18);
    return d;
}

QAbstractSpinBox *TSkinKit::CreateSpinEdit(QWidget *parent, bool floatMode, double minimum, double maximum,
                                           double value, TAlign align, int left, int top, int width, int height)
{
    QAbstractSpinBox *spin = nullptr;
    if (floatMode) {
        auto *d = new QDoubleSpinBox;
        d->setRange(minimum, maximum);
        d->setValue(value);
        spin = d;
    } else {
        auto *i = new QSpinBox;
        // The double bounds are truncated to int for the integer spin box.
        i->setRange(int(minimum), int(maximum));
        i->setValue(int(value));
        spin = i;
    }
    PlaceControl(spin, parent, align, left, top, width, height);
    if (width == 0)
    {
        // The maximum in the shortest general format: 99999, 1E15.
        const QString text = QString::number(maximum, 'g', 15).toUpper().replace(QStringLiteral("E+"), QStringLiteral("E"));
        // Only when no width was given is the width taken from the maximum's text plus 26.
        spin->setFixedWidth(MeasureText(spin, text, FontHeight()) + 26);
    }
    return spin;
}

QGroupBox *TSkinKit::CreateGroupBox(QWidget *parent, const QString &caption)
{
    auto *g = new QGroupBox(caption, parent);
    // The group box is not placed; the caller positions it.
    g->show();
    return g;
}

QLabel *TSkinKit::CreateStdLabel(QWidget *parent, const QString &caption, TAlign align, int left, int top, int height)
{
    auto *l = new QLabel(caption, parent);
    // Unlike CreateLabel, the text is left-aligned and vertically centred, which matters when a
    // fixed height is given.
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Place(l, parent, align, left, top);
    l->adjustSize();
    if (height > 0)
        l->setFixedHeight(height);
    return l;
}

QLabel *TSkinKit::CreateLabel(QWidget *parent, const QString &caption, TAlign align, int left, int top, int height)
{
    auto *l = new QLabel(caption, parent);
    Place(l, parent, align, left, top);
    l->adjustSize();
    if (height > 0)
        l->setFixedHeight(height);
    return l;
}

TSkinCheckList *TSkinKit::CreateCheckList(QWidget *parent)
{
    auto *c = new TSkinCheckList(parent);
    SetSkinElement(c, "captionchecklistbox");
    // Hovering an item sets the list's tooltip to that item's text, looked up at the item's
    // centre.
    QObject::connect(c->List, &QListWidget::itemEntered, c, [this, c](QListWidgetItem *item) {
        CheckListHint(c, c->List->visualItemRect(item).center());
    });
    return c;
}

void TSkinKit::CheckListHint(TSkinCheckList *list, const QPoint &pos)
{
    // A position over no item leaves the previous tooltip in place.
    if (QListWidgetItem *item = list->List->itemAt(pos))
        list->List->setToolTip(item->text());
}

QFrame *TSkinKit::CreatePanel(QWidget *parent, TAlign align)
{
    auto *p = new QFrame(parent);
    // Lets the style sheet paint the panel's background.
    p->setAttribute(Qt::WA_StyledBackground);
    Place(p, parent, align);
    return p;
}

TSkinSplitter *TSkinKit::CreateSplitter(QWidget *parent, TAlign align)
{
    auto *s = new TSkinSplitter(parent, align);
    // Only horizontal splitters get their own skin element; left and right ones keep the default
    // look.
    if (align == TAlign::Top || align == TAlign::Bottom)
        SetSkinElement(s, "hsplitter");
    Place(s, parent, align);
    // Splitters take a 4-pixel strip in the align layout.
    TAlignLayout::Of(parent)->SetExtent(s, 4);
    return s;
}

TGridView *TSkinKit::CreateGrid(QWidget *parent)
{
    auto *g = new TGridView(parent);
    // The scroll bar is tagged directly, without a repolish.
    g->verticalScrollBar()->setProperty("skinElement", QStringLiteral("vscrollbar"));
    Place(g, parent, TAlign::Client);
    return g;
}

TSkinToolBar *TSkinKit::CreateToolBar(QWidget *form)
{
    auto *bar = new TSkinToolBar(form);
    SetSkinElement(bar, "resizetoolpanel");
    bar->SetFlat(true);
    Place(bar, form, TAlign::Top);
    return bar;
}

QToolButton *TSkinKit::CreateToolButton(TSkinToolBar *bar, const QString &caption, TAlign align)
{
    auto *b = new QToolButton(bar);
    // Tool buttons on a bar tagged "bigtoolpanel" get the big button element; all others the
    // normal one.
    SetSkinElement(b, SkinElement(bar) == u"bigtoolpanel" ? "bigtoolbutton" : "toolbutton");
    b->setText(caption);
    b->setAutoRaise(bar->Flat());
    // Text sits beside an icon only when the bar reserves image width, and that width is added to
    // the button's fixed width below.
    b->setToolButtonStyle(bar->ImageWidth() > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    bar->AddControl(b, align);
    b->setFixedWidth(MeasureText(bar, caption, FontHeight()) + 10 + bar->ImageWidth());
    return b;
}

QFrame *TSkinKit::CreateDivider(QWidget *parent, TAlign align)
{
    auto *d = new QFrame(parent);
    d->setObjectName(QStringLiteral("Divider"));
    Place(d, parent, align);
    return d;
}

QWebEngineView *TSkinKit::CreateBrowser(QWidget *form)
{
    auto *view = new QWebEngineView(form);
    view->setObjectName(QStringLiteral("Browser"));
    Place(view, form, TAlign::Client);
    return view;
}

void TSkinKit::PlaceControl(QWidget *control, QWidget *parent, TAlign align, int left, int top, int width, int height)
{
    Place(control, parent, align, left, top);
    // Fixed sizes are set only for positive values; 0 keeps the control's own size.
    if (width > 0)
        control->setFixedWidth(width);
    if (height > 0)
        control->setFixedHeight(height);
}

void TSkinKit::FillComboBox(QComboBox *combo, const QString &commaText)
{
    combo->clear();
    // Empty text leaves the box empty, with a width of 28.
    const QStringList items = commaText.isEmpty() ? QStringList() : SplitCommaText(commaText);
    combo->addItems(items);
    if (!items.isEmpty())
        combo->setCurrentIndex(0);
    int w = 0;
    const QFontMetrics fm(combo->font());
    for (const QString &item : items)
        w = qMax(w, fm.horizontalAdvance(item));
    // The box is sized to its widest item plus 28.
    combo->setFixedWidth(w + 28);
}

void TSkinKit::SetToolButtonColor(QToolButton *button, const QColor &color, const QColor &other)
{
    QWidget *parent = button->parentWidget();
    if (!parent)
        return;
    // Every tool button under the same parent first gets the other colour, then this one gets its
    // own, so exactly one stands out. Each call replaces the buttons' own style sheets.
    for (QToolButton *b : parent->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        b->setStyleSheet(QStringLiteral("color: %1;").arg(other.name()));
    button->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

int TSkinKit::MeasureText(const QWidget *control, const QString &text, int fontHeight) const
{
    QFont f = QApplication::font();
    // A positive fontHeight wins. Otherwise the control's height is used (at least 1), or 12 when
    // there is no control.
    f.setPixelSize(fontHeight > 0 ? fontHeight : qMax(1, control ? control->height() : 12));
    return QFontMetrics(f).horizontalAdvance(text);
}
