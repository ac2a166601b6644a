/*
 * Builds the seat analysis window: a tool bar of mode buttons and period controls, a left grid,
 * and two right grids stacked one above the other. Every button click, Enter in an edit and F5 all
 * go to ToolButtonClick. That method tells the buttons apart by their "tag" property, so the tag
 * is the key shared by the Modes table, " 计算 " (tag 10), ModeButton and ToolTag. The first show
 * clicks mode 1 while ToolTag is still 0. Resizes and splitter moves keep the left panel at
 * PanelScale of the width. While RunMode runs, m_busy turns any further click away.
 */
#include "frmLHB.h"

#include "app/Json.h"
#include "data/Stock.h"
#include "forms/frmLHB_Filter.h"
#include "forms/frmLHB_Parts.h"
#include "kit/AmountUnit.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "views/DetailDays.h"
#include "views/LhbSettings.h"
#include "views/ViewParams.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>

// The window's frame: its controls and their wiring, its proportions, and the dispatch of a tool
// button click. The modes' computations and the drill-downs are in frmLHB_Modes.cpp, the watched-seat
// list in frmLHB_Attention.cpp.

using namespace FormLHB;

namespace {

// A mode button: its tag, which is what ToolButtonClick and ModeButton match on, and its caption.
struct TMode
{
    int tag;
    const char16_t *caption;
};

// The mode buttons in their order on the tool bar.
const TMode Modes[] = {
    {1, u"Morvane"}, {2, u"龙头席位"}, {3, u"活跃股票"}, {7, u"资金净买"},
    {4, u"关注席位"}, {5, u"买卖意愿分析"}, {6, u"席位筛选器"},
};

} // namespace

TFormLHB::TFormLHB(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormLHB"));
    setProperty("mdiChild", true);
    SetLhbDefaults(Json);
    // FormResize sets the left panel's extent to width() * PanelScale: a 1000 px window gives it
    // 600 px until the splitter changes the scale.
    PanelScale = 0.6;
    setWindowTitle(QStringLiteral("龙虎榜"));
    SkinKit.ApplyFormSkin(this);
    ToolBar = SkinKit.CreateToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));

    // Each button keeps its tag as a property, and its lambda passes the button itself as the
    // sender, so ToolButtonClick reads the mode from the button. Every mode button starts in the
    // Idle colour.
    for (const TMode &m : Modes) {
        QToolButton *b = SkinKit.CreateToolButton(ToolBar, QString::fromUtf16(m.caption), TAlign::Left);
        b->setObjectName(QStringLiteral("ModeButton%1").arg(m.tag));
        b->setProperty("tag", m.tag);
        b->setStyleSheet(QStringLiteral("color: %1;").arg(Idle.name()));
        connect(b, &QToolButton::clicked, this, [this, b]() { ToolButtonClick(b); });
    }
    SkinKit.CreateDivider(ToolBar, TAlign::Left)->setFixedWidth(10);
    ComboChoice = SkinKit.CreateComboBox(ToolBar, TAlign::Left, QString(), 0, 0);
    ComboChoice->setObjectName(QStringLiteral("ComboChoice"));
    ComboChoice->setToolTip(QStringLiteral("类型选择"));
    ComboChoice->setStatusTip(QStringLiteral("类型选择"));
    EditDate = SkinKit.CreateDateEdit(ToolBar, TAlign::Left);
    EditDate->setObjectName(QStringLiteral("EditDate"));
    EditDate->setToolTip(QStringLiteral("时段截止日期"));
    EditDate->setStatusTip(QStringLiteral("时段截止日期"));
    // The day count runs from 0 to 99999 and starts at 7. The edit is made with the real flag
    // false and is used as a QSpinBox.
    EditDay = static_cast<QSpinBox *>(SkinKit.CreateSpinEdit(ToolBar, false, 0, 99999, 7, TAlign::Left, 0, 0, 0, 0));
    EditDay->setObjectName(QStringLiteral("EditDay"));
    EditDay->setToolTip(QStringLiteral("时段截止日期前计算的天数"));
    EditDay->setStatusTip(QStringLiteral("时段截止日期前计算的天数"));
    ButtonOk = SkinKit.CreateToolButton(ToolBar, QStringLiteral(" 计算 "), TAlign::Left);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    // Tag 10 sends " 计算 " down the same branch of ToolButtonClick as the modes, so it reaches
    // RunMode as well.
    ButtonOk->setProperty("tag", 10);
    connect(ButtonOk, &QToolButton::clicked, this, [this]() { ToolButtonClick(ButtonOk); });
    // Enter in the day count or on the date computes the mode again, as " 计算 " does.
    for (QWidget *edit : std::initializer_list<QWidget *>{EditDate, EditDay})
        if (auto *line = edit->findChild<QLineEdit *>())
            connect(line, &QLineEdit::returnPressed, this, [this]() { ToolButtonClick(ButtonOk); });

    SkinKit.CreateDivider(ToolBar, TAlign::Right)->setFixedWidth(10);
    ButtonAttention = SkinKit.CreateToolButton(ToolBar, QStringLiteral("添加关注席位"), TAlign::Right);
    ButtonAttention->setObjectName(QStringLiteral("ButtonAttention"));
    ButtonAttention->hide();
    connect(ButtonAttention, &QToolButton::clicked, this, [this]() { ToolButtonClick(ButtonAttention); });
    ButtonFilter = SkinKit.CreateToolButton(ToolBar, QStringLiteral("编辑席位方案"), TAlign::Right);
    ButtonFilter->setObjectName(QStringLiteral("ButtonFilter"));
    connect(ButtonFilter, &QToolButton::clicked, this, [this]() { ToolButtonClick(ButtonFilter); });
    ComboUnit = SkinKit.CreateComboBox(ToolBar, TAlign::Right, QString(), 0, 0);
    ComboUnit->setObjectName(QStringLiteral("ComboUnit"));
    ComboUnit->setToolTip(QStringLiteral("金额单位"));
    ComboUnit->setStatusTip(QStringLiteral("金额单位"));
    TAmountUnits::LinkChoice(ComboUnit);
    SkinKit.CreateStdLabel(ToolBar, QStringLiteral("金额单位 "), TAlign::Right, 0, 0, 0);

    PanelLeft = SkinKit.CreatePanel(this, TAlign::Left);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    // The splitter's Moved signal goes to PanelResize, which turns the left panel's new width back
    // into PanelScale.
    m_splitter = SkinKit.CreateSplitter(this, TAlign::Left);
    connect(m_splitter, &TSkinSplitter::Moved, this, &TFormLHB::PanelResize);
    PanelRight = SkinKit.CreatePanel(this, TAlign::Client);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    PanelTop = SkinKit.CreatePanel(PanelRight, TAlign::Top);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelBottom = SkinKit.CreatePanel(PanelRight, TAlign::Client);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));

    GridLeft = SkinKit.CreateGrid(PanelLeft);
    GridLeft->setObjectName(QStringLiteral("GridLeft"));
    GridTop = SkinKit.CreateGrid(PanelTop);
    GridTop->setObjectName(QStringLiteral("GridTop"));
    GridBottom = SkinKit.CreateGrid(PanelBottom);
    GridBottom->setObjectName(QStringLiteral("GridBottom"));
    // Each grid reports its row clicks to GridClick with itself as the sender, gets every grid
    // feature, and names its exports through ExportName.
    for (TGridView *g : {GridLeft, GridTop, GridBottom}) {
        connect(g, &TGridView::RowClicked, this, [this, g]() { GridClick(g); });
        g->EnableFeatures(GridFeature::All);
        g->SetExportName([this, g]() { return ExportName(g); });
    }
    TGridView::LinkGrids({GridLeft, GridTop, GridBottom});
    // F5 computes the current mode again (the seat filter has no " 计算 ": its own button does it).
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // With WidgetWithChildrenShortcut, F5 fires only while the focus is in this window or one of
    // its children.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this]() {
        // Before any mode has run (ToolTag 0), F5 does nothing. When " 计算 " is hidden, the current
        // mode's own button is clicked instead.
        if (ToolTag > 0)
            ToolButtonClick(ButtonOk->isHidden() ? ModeButton(ToolTag) : ButtonOk);
    });

    CheckListAttention = SkinKit.CreateCheckList(PanelLeft);
    CheckListAttention->setObjectName(QStringLiteral("CheckListAttention"));
    CheckListAttention->Caption->setText(QStringLiteral("关注席位"));
    // The check list takes 240 px at the left edge of the left panel and stays hidden until the
    // watched-seat button toggles it.
    TAlignLayout::Of(PanelLeft)->AddAligned(CheckListAttention, TAlign::Left, 240);
    CheckListAttention->hide();
    // itemChanged fires on each check change, and ListClickCheck stores that change.
    // ShowListAttention blocks this signal while it fills the list.
    connect(CheckListAttention->List, &QListWidget::itemChanged, this, &TFormLHB::ListClickCheck);
    CheckListAttention->AddFilter(QStringLiteral("筛选：名称或拼音首字母"), QStringLiteral("只看已关注"));

    // Made last, because it adds to the tool bar and connects to GridLeft and GridBottom, which
    // must exist by then.
    CreateChartPanel();
}

// The name is built from the view name, "-明细" for the top grid or "-明细2" for the bottom grid, an
// underscore, and the end date as yyyy-MM-dd. Every mode except 5 then adds "_<days>天". For
// example, mode 1's left grid with 7 days gives "每日龙虎榜_<date>_7天".
QString TFormLHB::ExportName(const TGridView *grid) const
{
    // Mode 1 uses a fixed view name. The other modes use their button's trimmed caption, and a tag
    // with no button gives an empty view name.
    QString view = ToolTag == 1 ? QStringLiteral("每日龙虎榜") : ModeButton(ToolTag) ? ModeButton(ToolTag)->text().trimmed() : QString();
    if (grid == GridTop)
        view += QStringLiteral("-明细");
    else if (grid == GridBottom)
        view += QStringLiteral("-明细2");
    // The seat filter runs to today over the scheme's period; the intention view is one day.
    const QDate end = ToolTag == 6 ? QDate::currentDate() : EditDate->date();
    QString name = view + u'_' + end.toString(QStringLiteral("yyyy-MM-dd"));
    if (ToolTag != 5)
        name += QStringLiteral("_%1天").arg(ToolTag == 6 ? DetailDayCount() : EditDay->value());
    return name;
}

// Searches only the tool bar's direct children and returns the first button whose tag matches, or
// nullptr when none does.
QToolButton *TFormLHB::ModeButton(int tag) const
{
    // Only the mode buttons and " 计算 " carry a tag; the other tool-bar buttons must not read as tag 0.
    for (QToolButton *b : ToolBar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant t = b->property("tag");
        // An untagged button's property is an invalid QVariant whose toInt() is 0, so isValid() is
        // what keeps it from matching.
        if (t.isValid() && t.toInt() == tag)
            return b;
    }
    return nullptr;
}

void TFormLHB::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The panels are sized on every show, because resizeEvent skips sizing while the window is
    // hidden.
    FormResize();
    // On the first show no mode has run yet, so mode 1 is clicked and the window opens with data.
    if (ToolTag == 0)
        if (QToolButton *first = ModeButton(1))
            first->click();
}

void TFormLHB::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (isVisible())
        FormResize();
}

void TFormLHB::FormResize()
{
    auto *layout = TAlignLayout::Of(this);
    layout->SetExtent(PanelLeft, int(width() * PanelScale));
    // The upper right grid always gets half of the right panel's height. Only the left panel's
    // share is stored in PanelScale.
    TAlignLayout::Of(PanelRight)->SetExtent(PanelTop, PanelRight->height() / 2);
}

void TFormLHB::PanelResize()
{
    // This is the inverse of FormResize: a left panel of 450 px in a 900 px window gives a scale
    // of 0.5. The width check keeps the division off zero.
    if (width() > 0)
        PanelScale = double(TAlignLayout::Of(this)->Extent(PanelLeft)) / width();
}

TViewParams TFormLHB::Params() const
{
    // The period the modes compute over, exactly as the tool bar shows it.
    return TViewParams{EditDate->date(), EditDay->value()};
}

int TFormLHB::DetailDayCount() const
{
    return DetailDays(ToolTag, EditDay->value(), Json.O(QStringLiteral("run.lhb.filter")));
}

void TFormLHB::ToolButtonClick(QToolButton *sender)
{
    // A click that arrives while a view computes is not started inside it.
    if (m_busy || !sender)
        return;
    // Each click first calls Stock.LoadAll with the stored pass. If MissingMessage then reports
    // something, that text goes to the status line and nothing runs.
    Stock.LoadAll(Json.S(QStringLiteral("app.pass")), Json);
    const QString missing = Stock.MissingMessage();
    if (!missing.isEmpty()) {
        SkinKit.ShowStatus(missing);
        return;
    }
    const int tag = sender->property("tag").toInt();
    // m_busy stays true for the whole of RunMode, so a click that arrives during the computation
    // returns at the top of this method.
    if ((tag >= 1 && tag <= 7) || tag == 10) {
        m_busy = true;
        RunMode(sender);
        m_busy = false;
    } else if (sender == ButtonAttention) {
        // The list is filled on its first opening only. Later toggles reuse it, and ListClickCheck
        // keeps its checks current.
        if (CheckListAttention->List->count() == 0)
            ShowListAttention();
        CheckListAttention->setVisible(!CheckListAttention->isVisible());
    } else if (sender == ButtonFilter) {
        // FormFilter is a QPointer, and the dialog deletes itself on close (WA_DeleteOnClose).
        // After a close, the next click builds and connects a new dialog.
        if (!FormFilter) {
            FormFilter = new TFormLHB_Filter(window());
            // Storing a scheme runs mode 6 again by clicking its button.
            connect(FormFilter, &TFormLHB_Filter::SchemeStored, this, [this]() {
                if (QToolButton *b = ModeButton(6))
                    b->click();
            });
        }
        FormFilter->exec();
    }
}
