/*
 * Keeps mode 4's watched-seat check list in step with the stored "run.lhb.attention" setting and
 * with the left grid. ShowListAttention lists every seat, checked from the setting. ListClickCheck
 * writes a toggled check back, recomputes the mode-4 list and selects the seat in it.
 * SelectSeatInList moves the list's current row to the left grid's seat.
 */
#include "frmLHB.h"

#include "app/Config.h"
#include "app/Json.h"
#include "data/Dates.h"
#include "data/Stock.h"
#include "forms/frmLHB_Parts.h"
#include "kit/GridView.h"
#include "kit/Skin.h"
#include "views/LhbSettings.h"
#include "views/ViewParams.h"
#include "views/WatchedSeats.h"

#include <QCollator>
#include <QListWidget>

#include <algorithm>
#include <vector>

// The watched-seat list of mode 4: filling it, following the left grid's seat, and storing a check.

using namespace FormLHB;

void TFormLHB::SelectSeatInList()
{
    // The list follows the grid only while it is shown and does not have the focus, so a row the
    // user is working on in the list is not moved.
    if (!CheckListAttention->isVisible() || CheckListAttention->List->hasFocus())
        return;
    const QString name = GridLeft->CurrentText(QStringLiteral("席位名称"));
    QListWidget *list = CheckListAttention->List;
    // Cleared first, so that a seat missing from the list leaves nothing selected.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name) {
            list->setCurrentRow(i);
            break;
        }
}

void TFormLHB::ShowListAttention()
{
    QListWidget *list = CheckListAttention->List;
    // Blocked so that setting each new item's check state raises no itemChanged, which
    // ListClickCheck would store as a toggle.
    const QSignalBlocker block(list);
    list->clear();
    struct TEntry
    {
        QString name;
        int yId;
        bool checked;
    };
    std::vector<TEntry> entries;
    for (int y = 0; y < Stock.YybCount(); ++y)
        entries.push_back({Stock.YybName(y), y, false});
    // Until the sort, an entry's index equals its seat id. Stored ids outside 0..YybCount()-1 are
    // skipped.
    for (int y : AttentionList(Json.O(QStringLiteral("run.lhb.attention")), Stock.YybCount()))
        if (y >= 0 && y < int(entries.size()))
            entries[size_t(y)].checked = true;
    // Alphabetical without regard to case: names in Latin letters first, then Chinese names in pinyin order.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A name counts as Latin when its first character is ASCII. An empty name sorts with the
    // Chinese names.
    const auto latin = [](const QString &s) { return !s.isEmpty() && s.at(0).unicode() < 128; };
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry &a, const TEntry &b) {
        if (latin(a.name) != latin(b.name))
            return latin(a.name);
        return collator.compare(a.name, b.name) < 0;
    });
    for (const TEntry &e : entries) {
        auto *item = new QListWidgetItem(e.name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
        // The seat id travels with the item, because the sort no longer matches rows to ids.
        item->setData(Qt::UserRole, e.yId);
        item->setToolTip(e.name); // the list is narrow: the full name shows on hovering
    }
}

void TFormLHB::ListClickCheck(QListWidgetItem *item)
{
    if (!item)
        return;
    CheckListAttention->List->setCurrentItem(item);
    const int yId = item->data(Qt::UserRole).toInt();
    if (yId < 0 || yId >= Stock.YybCount())
        return;
    Json.Put(QStringLiteral("run.lhb.attention"),
             ToggleAttention(Json.O(QStringLiteral("run.lhb.attention")), yId, item->checkState() == Qt::Checked,
                             Stock.YybCount()));
    TRunSaver::Changed();

    // The mode-4 list is rebuilt from the new setting at once, so the seat just checked or
    // unchecked appears or disappears.
    ClearGrid(GridLeft->Grid, 0, 0);
    ShowGrid4(Stock, Params(), AttentionList(Json.O(QStringLiteral("run.lhb.attention")), Stock.YybCount()), GridLeft->Grid, Gauge());
    GridLeft->Refresh();
    const int col = IndexOfComma(GridLeft->Grid.RowText(0), QStringLiteral("席位名称"));
    const QString name = item->text();
    int found = 0;
    for (int r = 1; col >= 0 && r < GridLeft->Grid.RowCount() && !found; ++r)
        if (GridLeft->Grid.Cell(col, r).compare(name, Qt::CaseInsensitive) == 0)
            found = r;
    // found stays 0 when the seat is not in the rebuilt list. In that case, or when the seat is at
    // row 1, the selection is not moved and GridClick refreshes the details of the current row.
    if (found > 1)
        GridLeft->SetRow(found);
    else
        GridClick(GridLeft);
}
