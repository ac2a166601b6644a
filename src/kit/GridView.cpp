/*
 * Puts a TStringGrid on screen through a Qt table view. TGridModel maps model row i to grid row i
 * + 1, the captions being row 0. It answers text, colour and alignment from CellLook or from the
 * window's TShownText. TGridDelegate paints each cell and reports the width of its text to Widen.
 * Column widths are stored in the grid and copied to the header by FitCaptions, Widen and
 * ApplyFill, and one fill column takes the room the others leave. m_quiet marks changes made from
 * code so that they raise no RowClicked.
 */
#include "GridView.h"

#include "kit/CellStyle.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

static QColor ToColor(const TRgb &c)
{
    return QColor(c.r, c.g, c.b);
}

// The text colour of a muted row.
static const QColor MutedText(110, 110, 110);

TGridModel::TGridModel(TGridView *view) : m_view(view), m_grid(&view->Grid)
{
}

int TGridModel::rowCount(const QModelIndex &parent) const
{
    // Row 0 is the captions, so a grid with only captions has no model rows; qMax covers a grid
    // with no rows at all.
    return parent.isValid() ? 0 : qMax(0, m_grid->RowCount() - 1);
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->ColCount();
}

QVariant TGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row() + 1;
    // EditRole gives the stored text, while DisplayRole gives the drawn one.
    if (role == Qt::EditRole)
        return m_grid->Cell(index.column(), row);
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::TextAlignmentRole)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_view->ShownText(index.column(), row);
    const TCellLook look = CellLook(m_grid->Cell(index.column(), 0), m_grid->Cell(index.column(), row), row, false);
    if (role == Qt::ForegroundRole)
        return ToColor(look.color);
    return int((look.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->ColCount())
        return QVariant();
    if (role == Qt::DisplayRole) {
        // The unit of an amount column and the arrow of the sorted column are drawn, not stored.
        QString caption = AmountCaption(m_grid->Cell(section, 0), m_view->AmountUnit());
        if (section == m_view->SortColumn())
            caption += m_view->SortDescending() ? QStringLiteral(" ▼") : QStringLiteral(" ▲");
        return caption;
    }
    if (role == Qt::ForegroundRole)
        return ToColor(GridColors::Header);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

void TGridModel::Reset()
{
    // An immediate begin and end makes attached views drop their selection and indexes and read
    // everything again.
    beginResetModel();
    endResetModel();
}

TGridDelegate::TGridDelegate(TGridView *view) : QStyledItemDelegate(view), m_view(view)
{
}

void TGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TStringGrid &g = m_view->Grid;
    const int row = index.row() + 1;
    const TCellLook look = CellLook(g.Cell(index.column(), 0), g.Cell(index.column(), row), row, false, m_view->AmountUnit());
    const bool selected = (option.state & QStyle::State_Selected) && !m_view->EmptyRow(row);
    painter->fillRect(option.rect, ToColor(selected ? GridColors::Selected : GridColors::Background));
    // A muted row's grey replaces the caption rule's colour, whether the row is selected or not.
    painter->setPen(m_view->Muted(row) ? MutedText : ToColor(look.color));
    painter->setFont(option.font);
    // 4 pixels of margin on each side, 8 in all, the same margin Widen adds.
    const QRect r = option.rect.adjusted(4, 0, -4, 0);
    painter->drawText(r, (look.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, look.text);
    // The width is measured on the text before a row number replaces the blank of a 序号 cell.
    m_view->Widen(index.column(), option.fontMetrics.horizontalAdvance(look.measured));
}

TGridView::TGridView(QWidget *parent) : QTableView(parent), m_model(this), m_delegate(this)
{
    setObjectName(QStringLiteral("Grid"));
    ClearGrid(Grid, 1, 0);
    setModel(&m_model);
    setItemDelegate(&m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Tab is left to focusNextPrevChild, which the linked grids rely on.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(8);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    // This fires for widths set from code as well, so the stored widths follow every change.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        Grid.SetColWidth(col, size); // a column the user widened keeps its width
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this]() {
        if (!m_quiet)
            emit RowClicked();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TGridView::HeaderClicked);
}

void TGridView::Refresh()
{
    // Held through the reset and the first-row selection, so a refill raises no RowClicked.
    m_quiet = true;
    // Refilled rows are in the view's own order.
    m_sortColumn = -1;
    m_origin.clear();
    // A new generation makes Lookup build its index again.
    ++m_generation;
    m_model.Reset();
    FitCaptions();
    if (Grid.RowCount() > 1)
        setCurrentIndex(m_model.index(0, 0));
    m_quiet = false;
}

void TGridView::FitCaptions()
{
    const QFontMetrics fm(horizontalHeader()->font());
    for (int c = 0; c < Grid.ColCount(); ++c) {
        // Captions need their room too, and a 序号 column its largest row number.
        const int caption = fm.horizontalAdvance(m_model.headerData(c, Qt::Horizontal).toString()) + 8;
        const int need = qMax(caption, RowNumberWidth(c));
        // Widths only grow here, so a column the user widened keeps its width.
        if (Grid.ColWidth(c) < need)
            Grid.SetColWidth(c, need);
        setColumnWidth(c, Grid.ColWidth(c));
    }
    ApplyFill();
}

QString TGridView::ShownText(int col, int row) const
{
    const QString &caption = Grid.Cell(col, 0);
    const QString &text = Grid.Cell(col, row);
    // The window's rule, when set, replaces CellLook entirely.
    if (m_shown)
        return m_shown(caption, text, row, AmountUnit());
    return CellLook(caption, text, row, row == 0, AmountUnit()).text;
}

int TGridView::RowNumberWidth(int col) const
{
    // The cells are measured before a row number replaces their blank, so the number of the last row
    // is measured here, as it is drawn.
    const int last = Grid.RowCount() - 1;
    // A blank is measured as the last row would draw it: with 250 rows, a 序号 column gives the
    // width of "250" + 8. When text and measured agree, the result is 0.
    const TCellLook look = CellLook(Grid.Cell(col, 0), QStringLiteral(" "), last, false);
    if (last < 1 || look.text == look.measured)
        return 0;
    return QFontMetrics(font()).horizontalAdvance(look.text) + 8;
}

int TGridView::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void TGridView::SetRow(int row)
{
    // Row 0 and rows past the end are ignored.
    if (row < 1 || row >= Grid.RowCount())
        return;
    const QModelIndex target = m_model.index(row - 1, qMax(0, currentIndex().column()));
    setCurrentIndex(target);
    scrollTo(target);
}

bool TGridView::EmptyRow(int row) const
{
    // A cell holding a single space counts as text.
    for (int c = 0; c < Grid.ColCount(); ++c)
        if (!Grid.Cell(c, row).isEmpty())
            return false;
    return true;
}

QString TGridView::CurrentText(const QString &caption) const
{
    const int row = Row();
    if (row < 1)
        return QString();
    const int col = Grid.ColumnOf(caption);
    return col < 0 ? QString() : Grid.Cell(col, row);
}

void TGridView::SetFillColumn(int col)
{
    m_fillColumn = col;
    ApplyFill();
}

void TGridView::ApplyFill()
{
    // Having no fill column, or one past the current columns, changes nothing.
    if (m_fillColumn < 0 || m_fillColumn >= Grid.ColCount())
        return;
    int others = 0;
    for (int c = 0; c < Grid.ColCount(); ++c)
        if (c != m_fillColumn)
            others += columnWidth(c);
    // Example: viewport 800, other columns 500, six columns: 800 - 500 - 6 + 1 = 295; the width
    // never goes below 20.
    const int w = qMax(20, viewport()->width() - others - Grid.ColCount() + 1);
    m_quiet = true;
    setColumnWidth(m_fillColumn, w);
    m_quiet = false;
}

void TGridView::Widen(int col, int textWidth)
{
    // Only ApplyFill sets the fill column's width.
    if (col == m_fillColumn || col < 0 || col >= Grid.ColCount())
        return;
    const int w = textWidth + 8;
    if (Grid.ColWidth(col) >= w)
        return;
    // Stored at once, so the cells painted later in the same pass compare against the new width.
    Grid.SetColWidth(col, w);
    // Resized after the paint that found the text, not in the middle of it.
    QTimer::singleShot(0, this, [this, col]() {
        if (col < Grid.ColCount() && columnWidth(col) < Grid.ColWidth(col)) {
            setColumnWidth(col, Grid.ColWidth(col));
            ApplyFill();
        }
    });
}

void TGridView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    // Called after the base class, so the viewport already has its new width.
    ApplyFill();
}

bool TGridView::viewportEvent(QEvent *e)
{
    // A right click selects the row under the pointer when the button is released; the header and
    // the empty space below the rows change nothing.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        // Swallowing the right-button press keeps QTableView from changing the selection on it.
        if (static_cast<QMouseEvent *>(e)->button() == Qt::RightButton)
            return true;
    } else if (e->type() == QEvent::MouseButtonRelease) {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() == Qt::RightButton) {
            // A release over no row keeps the current row, and the menu still opens for it.
            const QModelIndex i = indexAt(m->position().toPoint());
            if (i.isValid())
                SetRow(i.row() + 1);
            // Without the Copy feature, a right click only selects.
            if (m_features & GridFeature::Copy)
                ShowMenu(m->globalPosition().toPoint());
            return true;
        }
    }
    return QTableView::viewportEvent(e);
}
