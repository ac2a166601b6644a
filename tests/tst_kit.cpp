// The control kit: placement and sizes of the factory's controls, the status bar's gauge and text,
// the information box, the skin's texts, and the grid widget over a string grid.
#include "GuiTestMain.h"

#include "app/Json.h"
#include "kit/AmountUnit.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "kit/SkinStrings.h"
#include "text/Gbk.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

// QtTest runs these private slots in the order they are declared, and the order matters here: the
// kit is reset first, checked before any form is skinned, then given the main window. The gauge
// tested by setProgress and the central widget used by checkListFilter both come from earlier
// slots.
class TestKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Must run before skinTheMainWindow: it shows that the kit ignores info, progress and status
    // calls while it has no skinned form.
    void infoBeforeSkinningShowsNothing();
    void skinTheMainWindow();
    void toolBarRows();
    void sizesByMeasure();
    void elementsAndShapes();
    void setProgress();
    void statusAndInfo();
    void skinStrings();
    void gridModel();
    void gridSortByHeader();
    void gridCopyAndExport();
    void gridKeys();
    void gridAmountUnit();
    void checkListFilter();
    void rowNumbersFit_data();
    void rowNumbersFit();

private:
    // Created in skinTheMainWindow and kept for the rest of the run; toolBarRows sets its central
    // widget, which checkListFilter later uses as a parent.
    QMainWindow *m_main = nullptr;
};

void TestKit::initTestCase()
{
    // Replaces the global kit with a default one, so no form, gauge or hook is set when the checks
    // begin.
    SkinKit = TSkinKit();
}

void TestKit::infoBeforeSkinningShowsNothing()
{
    int calls = 0;
    // Counts every call to the info hook. With no form yet, ShowInfo must not reach it.
    SkinKit.InfoHook = [&](const QString &, const QString &, const QString &) { ++calls; };
    SkinKit.ShowInfo(QStringLiteral("早了"));
    SkinKit.SetProgress(0, 9, 3); // no gauge yet: nothing happens, nothing breaks
    SkinKit.ShowStatus(QStringLiteral("x"));
    QCOMPARE(calls, 0);
}

void TestKit::skinTheMainWindow()
{
    m_main = new QMainWindow;
    // Skinning the window gives the kit its form and message box; the checks below read the form's
    // status bar, panel and gauge through SkinKit.SkinForm.
    SkinKit.ApplyFormSkin(m_main);
    QVERIFY(SkinKit.SkinForm && SkinKit.Message);
    QStatusBar *bar = m_main->statusBar();
    QCOMPARE(SkinKit.SkinForm->StatusBar.data(), bar);
    QCOMPARE(SkinElement(SkinKit.SkinForm->Panel), QStringLiteral("statuspanel"));
    QProgressBar *g = SkinKit.SkinForm->Gauge;
    QCOMPARE(SkinElement(g), QStringLiteral("statusgauge"));
    // The gauge starts 160 wide, with range 0 to 100, at 50, and hidden. setProgress relies on
    // this starting value of 50.
    QCOMPARE(g->width(), 160);
    QCOMPARE(g->minimum(), 0);
    QCOMPARE(g->maximum(), 100);
    QCOMPARE(g->value(), 50);
    QVERIFY(g->isHidden());
    // Shown and exposed so that later slots lay out their widgets in a real window.
    m_main->resize(900, 600);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestKit::toolBarRows()
{
    // The form becomes the central widget so the tool bar is laid out inside the shown window.
    auto *form = new QWidget(m_main);
    m_main->setCentralWidget(form);
    TSkinToolBar *bar = SkinKit.CreateToolBar(form);
    QCOMPARE(SkinElement(bar), QStringLiteral("resizetoolpanel"));
    QToolButton *a = SkinKit.CreateToolButton(bar, QStringLiteral(" 甲 "), TAlign::Left);
    QToolButton *b = SkinKit.CreateToolButton(bar, QStringLiteral(" 乙 "), TAlign::Left);
    QToolButton *c = SkinKit.CreateToolButton(bar, QStringLiteral(" 丙 "), TAlign::Left);
    QToolButton *r = SkinKit.CreateToolButton(bar, QStringLiteral(" 右 "), TAlign::Right);
    QToolButton *r2 = SkinKit.CreateToolButton(bar, QStringLiteral(" 右二 "), TAlign::Right);
    // QTRY because the bar only gets its width once the event loop has laid it out.
    QTRY_VERIFY(bar->width() > 500);
    QVERIFY(a->x() < b->x() && b->x() < c->x());
    QVERIFY(r->geometry().right() >= bar->width() - 4); // at the right end
    QVERIFY(r2->x() < r->x() && c->x() < r2->x());       // each new one to the left of the one before
    QVERIFY(a->autoRaise());                              // the bar is flat
    // MoveToLeftEnd puts a after the last left-aligned button (c) but still before the
    // right-aligned ones.
    bar->MoveToLeftEnd(a);
    QTRY_VERIFY(c->x() < a->x() && a->x() < r2->x());

    // A bar named "bigtoolpanel" gets big buttons, others plain ones.
    SetSkinElement(bar, "bigtoolpanel");
    // The button's element name is chosen when the button is created, from the bar's element at
    // that moment. So the earlier button a keeps "toolbutton".
    QCOMPARE(SkinElement(SkinKit.CreateToolButton(bar, QStringLiteral("大"), TAlign::Left)), QStringLiteral("bigtoolbutton"));
    QCOMPARE(SkinElement(a), QStringLiteral("toolbutton"));
}

void TestKit::sizesByMeasure()
{
    // Has no parent, so it is deleted by hand at the end of the slot.
    auto *form = new QWidget;
    form->resize(600, 400);
    const QString caption = QStringLiteral(" 计算 ");
    TSkinToolBar *bar = SkinKit.CreateToolBar(form);
    // A button's width is the measured caption plus 10, plus the bar's image width once one is
    // set. For example, a caption measuring 40 gives 50, and 82 with an image width of 32.
    QCOMPARE(SkinKit.CreateToolButton(bar, caption, TAlign::Left)->width(),
             SkinKit.MeasureText(bar, caption, TSkinKit::FontHeight()) + 10);
    bar->SetImageWidth(32);
    QCOMPARE(SkinKit.CreateToolButton(bar, caption, TAlign::Left)->width(),
             SkinKit.MeasureText(bar, caption, TSkinKit::FontHeight()) + 10 + 32);

    // With the ninth argument 0, the width is measured from the maximum written out ("99999") plus
    // 26. A non-zero value such as 77 is taken as the width.
    QAbstractSpinBox *measured = SkinKit.CreateSpinEdit(form, false, 0, 99999, 7, TAlign::Left, 0, 0, 0, 0);
    QCOMPARE(measured->width(), SkinKit.MeasureText(measured, QStringLiteral("99999"), TSkinKit::FontHeight()) + 26);
    QCOMPARE(static_cast<QSpinBox *>(measured)->value(), 7);
    QAbstractSpinBox *given = SkinKit.CreateSpinEdit(form, true, 0, 1e15, 2.5, TAlign::Left, 0, 0, 77, 0);
    QCOMPARE(given->width(), 77);
    // A maximum of 1e15 is measured as the text "1E15", not as all of its digits.
    QAbstractSpinBox *big = SkinKit.CreateSpinEdit(form, true, 0, 1e15, 0, TAlign::Left, 0, 0, 0, 0);
    QCOMPARE(big->width(), SkinKit.MeasureText(big, QStringLiteral("1E15"), TSkinKit::FontHeight()) + 26);

    // A date edit starts on today's date and is as wide as "0000/00/00" plus 18.
    QDateEdit *date = SkinKit.CreateDateEdit(form, TAlign::Left);
    QCOMPARE(date->date(), QDate::currentDate());
    QCOMPARE(date->width(), SkinKit.MeasureText(date, QStringLiteral("0000/00/00"), TSkinKit::FontHeight()) + 18);

    // An empty item text creates no items and leaves index -1. Creating the combo does not change
    // its width, but FillComboBox with empty text sets it to 28, which is the padding alone.
    QComboBox *empty = SkinKit.CreateComboBox(form, TAlign::Left, QString(), 0, 0);
    const int before = empty->width();
    QCOMPARE(empty->count(), 0);
    QCOMPARE(empty->currentIndex(), -1);
    QCOMPARE(empty->width(), before);
    SkinKit.FillComboBox(empty, QString());
    QCOMPARE(empty->width(), 28);
    // Items come from a comma-separated text and the first one is selected. Width is the widest
    // item, measured in the combo's own font, plus 28.
    QComboBox *types = SkinKit.CreateComboBox(form, TAlign::Left, QStringLiteral("活跃席位,强势活跃席位,避险活跃席位"), 0, 0);
    QCOMPARE(types->count(), 3);
    QCOMPARE(types->currentIndex(), 0);
    QCOMPARE(types->width(), QFontMetrics(types->font()).horizontalAdvance(QStringLiteral("强势活跃席位")) + 28);
    delete form;
}

void TestKit::elementsAndShapes()
{
    QWidget form;
    // The bevel's shape follows its alignment: top gives a horizontal line, left a vertical one,
    // none a box, and client keeps QFrame's default.
    QCOMPARE(SkinKit.CreateBevel(&form, TAlign::Top)->frameShape(), QFrame::HLine);
    QCOMPARE(SkinKit.CreateBevel(&form, TAlign::Left)->frameShape(), QFrame::VLine);
    QCOMPARE(SkinKit.CreateBevel(&form, TAlign::None)->frameShape(), QFrame::Box);
    QCOMPARE(SkinKit.CreateBevel(&form, TAlign::Client)->frameShape(), QFrame().frameShape());
    // Top and bottom splitters get the "hsplitter" element; a left one gets no element name.
    QCOMPARE(SkinElement(SkinKit.CreateSplitter(&form, TAlign::Top)), QStringLiteral("hsplitter"));
    QCOMPARE(SkinElement(SkinKit.CreateSplitter(&form, TAlign::Bottom)), QStringLiteral("hsplitter"));
    QCOMPARE(SkinElement(SkinKit.CreateSplitter(&form, TAlign::Left)), QString());
    QCOMPARE(SkinElement(SkinKit.CreateCheckList(&form)), QStringLiteral("captionchecklistbox"));
    QCOMPARE(SkinElement(SkinKit.CreateRadioButton(&form, QStringLiteral("甲"), 1, 0, 0)), QStringLiteral("radiobox"));
    // A new grid holds one column and two rows, selects whole rows and is never edited in place.
    TGridView *grid = SkinKit.CreateGrid(&form);
    QCOMPARE(grid->Grid.ColCount(), 1);
    QCOMPARE(grid->Grid.RowCount(), 2);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Aligned panels share the parent: top first, then left, the client one fills the rest.
    QWidget host;
    // Worked layout on 400×300: the top panel takes (0,0,400,50); the left one takes 100 wide
    // under it, (0,50,100,250); the client panel gets the rest, (100,50,300,250).
    host.resize(400, 300);
    QFrame *top = SkinKit.CreatePanel(&host, TAlign::Top);
    TAlignLayout::Of(&host)->SetExtent(top, 50);
    QFrame *left = SkinKit.CreatePanel(&host, TAlign::Left);
    TAlignLayout::Of(&host)->SetExtent(left, 100);
    QFrame *rest = SkinKit.CreatePanel(&host, TAlign::Client);
    host.show();
    // QTRY because the layout is applied only after the host is shown.
    QTRY_COMPARE(rest->geometry(), QRect(100, 50, 300, 250));
    QCOMPARE(top->geometry(), QRect(0, 0, 400, 50));
    QCOMPARE(left->geometry(), QRect(0, 50, 100, 250));
}

void TestKit::setProgress()
{
    // Uses the gauge made in skinTheMainWindow, still hidden and at 50.
    QProgressBar *g = SkinKit.SkinForm->Gauge;
    // Reset so the checks below count only the calls made here.
    SkinKit.PumpCount = 0;
    SkinKit.SetProgress(0, 0, 0); // Max <= Min: nothing
    SkinKit.SetProgress(0, 100, 50); // 50 %, as the gauge starts: nothing
    QCOMPARE(SkinKit.PumpCount, 0);
    QVERIFY(g->isHidden());
    // 3 of 0–9 is a new percentage (33 %), so the gauge is shown at 3 and one pump is counted.
    SkinKit.SetProgress(0, 9, 3);
    QCOMPARE(SkinKit.PumpCount, 1);
    QVERIFY(!g->isHidden());
    QCOMPARE(g->value(), 3);
    SkinKit.SetProgress(0, 9, 3); // the same percentage: one repaint only
    QCOMPARE(SkinKit.PumpCount, 1);
    SkinKit.SetProgress(0, 9, 9); // the end hides the gauge
    QVERIFY(g->isHidden());
    SkinKit.SetProgress(0, 9, 0); // back to 0 %: hidden, at the start
    QCOMPARE(g->value(), 0);
    QVERIFY(g->isHidden());
    // A long loop moves the gauge through every percent but repaints at most once per percent,
    // always when the gauge appears and when it goes.
    SkinKit.PumpCount = 0;
    QList<int> seen;
    // The maximum is 99999, so the value 99999 is 100 %. The percent is computed from the gauge's
    // own value, and a new entry is added to seen only when it changes.
    for (int i = 0; i < 100000; ++i) {
        SkinKit.SetProgress(0, 99999, i);
        const int percent = int(qint64(g->value()) * 100 / 99999);
        if (seen.isEmpty() || seen.last() != percent)
            seen << percent;
    }
    // 101 entries mean the gauge passed through every percent from 0 to 100 in order, skipping
    // none.
    QCOMPARE(seen.size(), 101); // 0 % to 100 %
    // At least two pumps (when the gauge appears and when it goes) and at most one per percent.
    QVERIFY(SkinKit.PumpCount >= 2 && SkinKit.PumpCount <= 100);
    QVERIFY(g->isHidden());
}

void TestKit::statusAndInfo()
{
    // The status text goes to the status panel; an empty text clears it.
    SkinKit.ShowStatus(QStringLiteral("读取数据，请稍候……"));
    QCOMPARE(SkinKit.SkinForm->Panel->text(), QStringLiteral("读取数据，请稍候……"));
    SkinKit.ShowStatus(QString());
    QCOMPARE(SkinKit.SkinForm->Panel->text(), QString());
    QString caption, text, button;
    // The hook captures all three texts so the caption and button ShowInfo uses can be checked,
    // not only the message.
    SkinKit.InfoHook = [&](const QString &c, const QString &t, const QString &b) {
        caption = c;
        text = t;
        button = b;
    };
    SkinKit.ShowInfo(QStringLiteral("查找无结果！"));
    QCOMPARE(caption, QStringLiteral("信息"));
    QCOMPARE(text, QStringLiteral("查找无结果！"));
    QCOMPARE(button, QStringLiteral("确定(&O)")); // drawn as 确定(O) with O underlined
}

void TestKit::skinStrings()
{
    // The key already present with "old" is overwritten. The table ends with 131 keys, each with a
    // non-empty text.
    QHash<QString, QString> table;
    table.insert(QStringLiteral("MSG_BTN_OK"), QStringLiteral("old"));
    LocalizeSkinStrings(table);
    QCOMPARE(table.size(), 131);
    QCOMPARE(table.value(QStringLiteral("MSG_BTN_OK")), QStringLiteral("确定(&O)"));
    QCOMPARE(table.value(QStringLiteral("MI_RESTORECAPTION")), QStringLiteral("恢复(&R)"));
    QCOMPARE(table.value(QStringLiteral("RESTORE_HINT")), QStringLiteral("恢复(&R)"));
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));

    // Qt's own edit menu takes the table's texts; a text without a key takes the kit's own.
    QLineEdit edit(QStringLiteral("abc"));
    // The caller owns the menu that createStandardContextMenu returns, so unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text().section(u'\t', 0, 0);
    // Texts are cut at the tab to drop the shortcut part; on failure the message lists them all.
    QVERIFY2(texts.contains(QStringLiteral("撤销(&U)")), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("复制(&C)")));
    QVERIFY(texts.contains(QStringLiteral("剪切(&T)")));
    QVERIFY(texts.contains(QStringLiteral("粘贴(&P)")));
    QVERIFY(texts.contains(QStringLiteral("删除(&D)")));
    QVERIFY(texts.contains(QStringLiteral("全选(&A)")));
    QVERIFY(texts.contains(QStringLiteral("重做(&R)"))); // no key for it: the kit's own text
}

void TestKit::gridModel()
{
    TGridView view;
    TStringGrid &g = view.Grid;
    g.SetColCount(3);
    g.SetRowText(0, QStringLiteral("序号,代码,涨跌幅"));
    // 10000 rows: column 0 holds a placeholder space, column 1 codes from "600001" up, and column
    // 2 the values r%21-10 with ".00". For r=1 that gives "-9.00".
    for (int r = 1; r <= 10000; ++r) {
        g.SetCell(0, r, QStringLiteral(" "));
        g.SetCell(1, r, QStringLiteral("6%1").arg(r, 5, 10, QChar(u'0')));
        g.SetCell(2, r, QString::number(r % 21 - 10) + QStringLiteral(".00"));
    }
    // 10001 counts the caption row plus 10000 data rows.
    g.SetRowCount(10001);
    // The tester checks that the model stays consistent through every change Refresh makes, and
    // fails through QtTest.
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.Refresh();
    // The caption row becomes header data, so the model has one row fewer than the grid.
    QCOMPARE(view.model()->rowCount(), 10000);
    QCOMPARE(view.model()->columnCount(), 3);
    QCOMPARE(view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("涨跌幅"));
    // Column 0 shows the computed row number instead of the stored space.
    QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("1"));      // row number
    // The 涨跌幅 column adds "%" to the stored "-9.00", and this negative value is drawn in
    // QColor(0,221,221).
    QCOMPARE(view.model()->index(0, 2).data().toString(), QStringLiteral("-9.00%")); // percent sign
    QCOMPARE(view.model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 221, 221));
    view.SetRow(5);
    QCOMPARE(view.Row(), 5);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

namespace {

// A grid of four seats with their amounts, in the view's own order.
void FillSeats(TGridView &view)
{
    TStringGrid &g = view.Grid;
    // Two rows share 900.00, so the sort tests can show that equal amounts keep the view's order:
    // 招商 before 特锐.
    ClearGrid(g, 4, 0);
    g.SetRowText(0, QStringLiteral("序号,席位名称,买入额,最后上榜日期"));
    const char *rows[][3] = {{"招商证券营业部", "900.00", "2024-03-15"},
                             {"平安证券营业部", "12000.50", "2024-03-11"},
                             {"特锐营业部", "900.00", "2024-03-14"},
                             {"国信证券营业部", "35.10", "2024-03-12"}};
    for (int r = 0; r < 4; ++r) {
        g.SetCell(0, r + 1, QStringLiteral(" "));
        for (int c = 0; c < 3; ++c)
            g.SetCell(c + 1, r + 1, QString::fromUtf8(rows[r][c]));
    }
    // Five rows means the caption plus four seats. Refresh then pushes the grid into the model.
    g.SetRowCount(5);
    view.Refresh();
}

// Reads the grid's own cells, so the names come out in whatever order a sort has left the grid's
// rows.
QStringList Names(const TGridView &view)
{
    QStringList out;
    for (int r = 1; r < view.Grid.RowCount(); ++r)
        out << view.Grid.Cell(1, r);
    return out;
}

void ClickHeader(TGridView &view, int col)
{
    QHeaderView *h = view.horizontalHeader();
    // Clicks the middle of the section, in the header viewport's coordinates.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
}

// Runs f on the menu or dialog that the next step opens, once it is shown.
template <class W, class F>
void WhenShown(F f)
{
    // A zero timer fires inside the event loop that the menu or dialog runs, by which time it is
    // the active popup or modal widget. If QVERIFY fails, it returns from the lambda alone and f
    // is not called.
    QTimer::singleShot(0, [f]() {
        // Menus are popups; the file dialog is a modal widget.
        QWidget *w = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        QVERIFY(qobject_cast<W *>(w));
        f(static_cast<W *>(w));
    });
}

} // namespace

void TestKit::gridSortByHeader()
{
    TGridView view;
    view.EnableFeatures(GridFeature::All);
    FillSeats(view);
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Grid row 3 is 特锐营业部, used to show that the selection follows the record through sorting.
    view.SetRow(3); // 特锐营业部
    QSignalSpy clicks(&view, &TGridView::RowClicked);

    // Numbers first click largest first; equal amounts keep the view's order.
    ClickHeader(view, 2);
    QCOMPARE(Names(view), QStringList({"平安证券营业部", "招商证券营业部", "特锐营业部", "国信证券营业部"}));
    QCOMPARE(view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("买入额 ▼"));
    QCOMPARE(view.CurrentText(QStringLiteral("席位名称")), QStringLiteral("特锐营业部")); // the same record stays selected
    QCOMPARE(clicks.count(), 0); // ... so nothing follows it
    // The row numbers still count from the top.
    QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("1"));
    // Ascending reverses the amounts, but the two 900.00 rows stay 招商 before 特锐 rather than
    // swapping.
    ClickHeader(view, 2);
    QCOMPARE(Names(view), QStringList({"国信证券营业部", "招商证券营业部", "特锐营业部", "平安证券营业部"}));
    QCOMPARE(view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("买入额 ▲"));
    // Chinese by pinyin: guo, ping, te, zhao.
    ClickHeader(view, 1);
    QCOMPARE(Names(view), QStringList({"国信证券营业部", "平安证券营业部", "特锐营业部", "招商证券营业部"}));
    QCOMPARE(view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("买入额"));
    ClickHeader(view, 3); // dates as texts, from the earliest
    QCOMPARE(view.Grid.Cell(3, 1), QStringLiteral("2024-03-11"));
    // The row-number header brings the view's own order back.
    ClickHeader(view, 0);
    QCOMPARE(Names(view), QStringList({"招商证券营业部", "平安证券营业部", "特锐营业部", "国信证券营业部"}));
    QCOMPARE(view.SortColumn(), -1);
    QCOMPARE(view.Row(), 3);
    // A refill is the view's order and shows no arrow.
    ClickHeader(view, 2);
    FillSeats(view);
    QCOMPARE(view.SortColumn(), -1);
    QCOMPARE(view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("买入额"));

    // Without the feature a header click changes nothing.
    TGridView plain;
    FillSeats(plain);
    plain.resize(600, 200);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    ClickHeader(plain, 2);
    QCOMPARE(Names(plain).first(), QStringLiteral("招商证券营业部"));
}

void TestKit::gridCopyAndExport()
{
    TGridView view;
    view.EnableFeatures(GridFeature::All);
    // The export name is asked for when the dialog opens; the dialog offers it with ".csv" added.
    view.SetExportName([]() { return QStringLiteral("龙头席位_2024-03-15_7天"); });
    FillSeats(view);
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QClipboard *clip = QGuiApplication::clipboard();

    // A right click selects the row, then the menu offers copy, copy all and export.
    QStringList actions;
    // Reads the menu's entries, then triggers copy by its object name, not by its text.
    WhenShown<QMenu>([&actions](QMenu *menu) {
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                actions << a->text();
        menu->findChild<QAction *>(QStringLiteral("ActionCopy"))->trigger();
        menu->close();
    });
    // Model row 1 is grid row 2 (平安), which the right click selects before the menu opens.
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, view.visualRect(view.model()->index(1, 1)).center());
    QTRY_COMPARE(actions, QStringList({"复制", "复制全部", "导出…"}));
    QCOMPARE(view.Row(), 2);
    // A copied row is its row number and cells, joined by tabs and ending in a newline.
    QCOMPARE(clip->text(), QStringLiteral("2\t平安证券营业部\t12000.50\t2024-03-11\n"));

    WhenShown<QMenu>([](QMenu *menu) {
        menu->findChild<QAction *>(QStringLiteral("ActionCopyAll"))->trigger();
        menu->close();
    });
    // Model row 3 selects grid row 4 (国信), which Ctrl+C copies below.
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, view.visualRect(view.model()->index(3, 1)).center());
    QTRY_VERIFY(clip->text().startsWith(QStringLiteral("序号\t席位名称\t买入额\t最后上榜日期\n1\t招商证券营业部\t900.00\t")));
    // Copy all gives the caption line plus four rows: five newlines.
    QCOMPARE(clip->text().count(u'\n'), 5);

    // Ctrl+C copies the selected row; the stored amount, also while another unit is drawn.
    TAmountUnits::Instance().SetUnit(TAmountUnit::Wan);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clip->text(), QStringLiteral("4\t国信证券营业部\t35.10\t2024-03-12\n"));

    // Export through the save dialog: its default name says the view; GBK read back; then the
    // shown texts in UTF-8 with its byte-order mark.
    QTemporaryDir dir;
    QString offered;
    const QString gbkPath = dir.filePath(QStringLiteral("seats.csv"));
    // The GBK filter writes the stored texts with CRLF line ends: the caption plus four rows, five
    // CRLFs.
    WhenShown<QFileDialog>([&](QFileDialog *d) {
        offered = QFileInfo(d->selectedFiles().value(0)).fileName();
        d->selectNameFilter(QStringLiteral("CSV, GBK (*.csv)"));
        d->selectFile(gbkPath);
        // accept() closes the dialog as saved without clicking its button.
        static_cast<QDialog *>(d)->accept(); // as the dialog's save button does
    });
    view.ExportDialog();
    QCOMPARE(offered, QStringLiteral("龙头席位_2024-03-15_7天.csv"));
    QFile gbk(gbkPath);
    QVERIFY(gbk.open(QIODevice::ReadOnly));
    const QString text = FromGbk(gbk.readAll());
    QVERIFY2(text.startsWith(QStringLiteral("序号,席位名称,买入额,最后上榜日期\r\n1,招商证券营业部,900.00,2024-03-15\r\n")), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("\r\n")), 5);

    const QString shownPath = dir.filePath(QStringLiteral("shown"));
    // The "shown" filter writes what is drawn: in 万, 12000.50 becomes 1.20. The file starts with a
    // UTF-8 byte-order mark.
    WhenShown<QFileDialog>([&](QFileDialog *d) {
        d->selectNameFilter(QStringLiteral("CSV, UTF-8, 按显示的文字 (*.csv)"));
        d->selectFile(shownPath);
        static_cast<QDialog *>(d)->accept(); // as the dialog's save button does
    });
    view.ExportDialog();
    QFile shown(shownPath + QStringLiteral(".csv")); // the suffix is added
    QVERIFY(shown.open(QIODevice::ReadOnly));
    const QByteArray bytes = shown.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY2(QString::fromUtf8(bytes.mid(3)).contains(QStringLiteral("\r\n2,平安证券营业部,1.20,2024-03-11\r\n")), bytes.constData());
    // Back to yuan, because gridAmountUnit expects stored amounts to be shown as stored at first.
    TAmountUnits::Instance().SetUnit(TAmountUnit::Yuan);

    // A file that cannot be written is reported, not passed over.
    QStringList infos;
    // The path runs through missing folders. The failure must reach the info hook exactly once,
    // with a text starting with 导出失败. The hook is cleared after.
    SkinKit.InfoHook = [&infos](const QString &, const QString &text, const QString &) { infos << text; };
    WhenShown<QFileDialog>([&](QFileDialog *d) {
        d->selectFile(dir.filePath(QStringLiteral("no/such/folder/x.csv")));
        static_cast<QDialog *>(d)->accept(); // as the dialog's save button does
    });
    view.ExportDialog();
    SkinKit.InfoHook = nullptr;
    QCOMPARE(infos.size(), 1);
    QVERIFY(infos.first().startsWith(QStringLiteral("导出失败")));
}

void TestKit::gridKeys()
{
    QWidget form;
    auto *a = new TGridView(&form);
    auto *b = new TGridView(&form);
    auto *c = new TGridView(&form);
    auto *layout = new QHBoxLayout(&form);
    // Each grid gets the same four seats so the key moves below land on known rows.
    for (TGridView *g : {a, b, c}) {
        g->EnableFeatures(GridFeature::All);
        FillSeats(*g);
        layout->addWidget(g);
    }
    // Linking makes Tab and Backtab move focus round these three grids.
    TGridView::LinkGrids({a, b, c});
    form.resize(900, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    a->setFocus();
    QTRY_VERIFY(a->hasFocus());
    // Only a's clicks are counted; each key move below must emit one.
    QSignalSpy clicks(a, &TGridView::RowClicked);
    // End goes to row 4, Home to row 1, Down to 2, PageDown to the last row (4), and Up to 3: five
    // moves in all.
    QTest::keyClick(a, Qt::Key_End);
    QCOMPARE(a->Row(), 4);
    QTest::keyClick(a, Qt::Key_Home);
    QCOMPARE(a->Row(), 1);
    QTest::keyClick(a, Qt::Key_Down);
    QCOMPARE(a->Row(), 2);
    QTest::keyClick(a, Qt::Key_PageDown);
    QCOMPARE(a->Row(), 4);
    QTest::keyClick(a, Qt::Key_Up);
    QCOMPARE(a->Row(), 3);
    QCOMPARE(clicks.count(), 5); // the details follow every move
    // Tab goes round the linked grids and passes a hidden one.
    QTest::keyClick(a, Qt::Key_Tab);
    QTRY_VERIFY(b->hasFocus());
    // With c hidden, Tab from b wraps round to a, and Backtab from a passes c to reach b.
    c->hide();
    QTest::keyClick(b, Qt::Key_Tab);
    QTRY_VERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(b->hasFocus());
}

void TestKit::gridAmountUnit()
{
    TGridView view, plain;
    // Only view gets Amounts; plain shows that a grid without the feature ignores the unit.
    view.EnableFeatures(GridFeature::Amounts);
    FillSeats(view);
    FillSeats(plain);
    QAbstractItemModel *m = view.model();
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("12000.50")); // yuan: as stored
    // The unit is stored in the settings: 万 is saved as 1. 12000.50 / 10000 is 1.20 at two
    // decimals, and the header gains "(万)".
    TAmountUnits::Instance().SetUnit(TAmountUnit::Wan);
    QCOMPARE(Json.I(QStringLiteral("run.lhb.unit")), 1);
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("1.20"));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("买入额(万)"));
    QCOMPARE(view.Grid.Cell(2, 2), QStringLiteral("12000.50")); // the grid's text stays in yuan
    QCOMPARE(plain.model()->index(1, 2).data().toString(), QStringLiteral("12000.50")); // not switched on
    // 12000.50 / 100000000 rounds to "0.00" at two decimals.
    TAmountUnits::Instance().SetUnit(TAmountUnit::Yi);
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("0.00"));
    // A choice box follows the unit and sets it.
    QComboBox combo;
    // The combo shows the current unit (亿). Choosing index 0 sets yuan back, so later slots start
    // in yuan.
    TAmountUnits::LinkChoice(&combo);
    QCOMPARE(combo.currentText(), QStringLiteral("亿"));
    combo.setCurrentIndex(0);
    QCOMPARE(TAmountUnits::Instance().Unit(), TAmountUnit::Yuan);
    QCOMPARE(m->index(1, 2).data().toString(), QStringLiteral("12000.50"));
}

void TestKit::checkListFilter()
{
    // Its parent is m_main's central widget, which toolBarRows set.
    TSkinCheckList *list = SkinKit.CreateCheckList(m_main->centralWidget());
    // Adds a filter line and an "only checked" box above the list.
    list->AddFilter(QStringLiteral("筛选"), QStringLiteral("只看已关注"));
    const QStringList names{"国信证券深圳泰然九路营业部", "国泰君安上海江苏路营业部", "长城证券营业部", "abc营业部"};
    for (const QString &n : names) {
        auto *item = new QListWidgetItem(n, list->List);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only 长城证券营业部 is checked.
        item->setCheckState(n.startsWith(u'长') ? Qt::Checked : Qt::Unchecked);
    }
    auto shown = [list]() {
        QStringList out;
        for (int i = 0; i < list->List->count(); ++i)
            if (!list->List->isRowHidden(i))
                out << list->List->item(i)->text();
        return out;
    };
    // keyClicks types one letter at a time. As the cases below show, letters match the pinyin
    // initials of consecutive characters in either case: gx matches 国信, GT matches 国泰, and ZQ
    // matches 证券 in two names but not 国泰君安.
    QTest::keyClicks(list->Filter, QStringLiteral("gx"));
    QCOMPARE(shown(), QStringList{"国信证券深圳泰然九路营业部"});
    list->Filter->setText(QStringLiteral("GT"));
    QCOMPARE(shown(), QStringList{"国泰君安上海江苏路营业部"});
    list->Filter->setText(QStringLiteral("营业部"));
    QCOMPARE(shown(), names);
    list->Filter->setText(QStringLiteral("ZQ"));
    QCOMPARE(shown(), (QStringList{"国信证券深圳泰然九路营业部", "长城证券营业部"}));
    // "Only checked" applies together with the filter text, and still holds once the text is
    // cleared.
    list->OnlyChecked->setChecked(true);
    QCOMPARE(shown(), QStringList{"长城证券营业部"});
    list->Filter->clear();
    QCOMPARE(shown(), QStringList{"长城证券营业部"});
    list->OnlyChecked->setChecked(false);
    QCOMPARE(shown(), names);
    // Filtering never touches a check mark.
    QCOMPARE(list->List->item(2)->checkState(), Qt::Checked);
    QCOMPARE(list->List->item(0)->checkState(), Qt::Unchecked);
}

void TestKit::rowNumbersFit_data()
{
    // Row counts with 1, 3, 4 and 5 digits.
    QTest::addColumn<int>("rows");
    QTest::newRow("9 rows") << 9;
    QTest::newRow("999 rows") << 999;
    QTest::newRow("7996 rows") << 7996;
    QTest::newRow("12345 rows") << 12345;
}

void TestKit::rowNumbersFit()
{
    // The row-number column is as wide as the largest row number the grid holds needs, not only its caption.
    QFETCH(int, rows);
    TGridView view;
    TStringGrid &g = view.Grid;
    ClearGrid(g, 2, 0);
    g.SetRowText(0, QStringLiteral("序号,代码"));
    // One more row for the captions.
    g.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g.SetCell(0, r, QStringLiteral(" "));
        g.SetCell(1, r, QStringLiteral("600000"));
    }
    view.Refresh();
    const QFontMetrics cells(view.font()), header(view.horizontalHeader()->font());
    // Column 0 is the wider of its caption plus 8, in the header's font, and the largest row
    // number plus 8, in the cell font.
    const int caption = header.horizontalAdvance(QStringLiteral("序号")) + 8;
    const int number = cells.horizontalAdvance(QString::number(rows)) + 8;
    QCOMPARE(view.columnWidth(0), qMax(caption, number));
    // Other columns start from their captions and grow as their texts are drawn.
    QCOMPARE(view.columnWidth(1), qMax(20, header.horizontalAdvance(QStringLiteral("代码")) + 8));
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Selecting the last row scrolls it into view. Drawing "600000" then widens column 1, while
    // column 0 keeps its width.
    view.SetRow(rows);
    QTRY_VERIFY(view.columnWidth(1) >= cells.horizontalAdvance(QStringLiteral("600000")) + 8);
    QCOMPARE(view.columnWidth(0), qMax(caption, number));
}

MV_GUI_TEST_MAIN(TestKit)
#include "tst_kit.moc"
