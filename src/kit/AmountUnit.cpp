/*
 * A single QObject holds the program-wide amount unit. The value lives in the settings Json and is
 * read afresh by each Unit call. SetUnit writes it, marks the run settings changed and emits
 * Changed. LinkChoice ties a combo box to it in both directions, with signal blockers breaking the
 * feedback loop.
 */
#include "AmountUnit.h"

#include "app/Config.h"
#include "app/Json.h"
#include "kit/Skin.h"
#include "views/LhbSettings.h"

#include <QComboBox>

TAmountUnits &TAmountUnits::Instance()
{
    static TAmountUnits units;
    return units;
}

TAmountUnit TAmountUnits::Unit() const
{
    return StoredAmountUnit(Json);
}

void TAmountUnits::SetUnit(TAmountUnit unit)
{
    if (unit == Unit())
        return;
    StoreAmountUnit(Json, unit);
    TRunSaver::Changed();
    emit Changed();
}

void TAmountUnits::LinkChoice(QComboBox *combo)
{
    // Blocks the box's signals while it is filled and set, so that this does not store a unit.
    const QSignalBlocker block(combo);
    SkinKit.FillComboBox(combo, QStringLiteral("元,万,亿"));
    combo->setCurrentIndex(int(Instance().Unit()));
    connect(combo, &QComboBox::currentIndexChanged, &Instance(), [](int i) {
        // An index of -1 appears when the box is emptied and is not a unit.
        if (i >= 0)
            Instance().SetUnit(TAmountUnit(i));
    });
    connect(&Instance(), &TAmountUnits::Changed, combo, [combo]() {
        const QSignalBlocker b(combo);
        combo->setCurrentIndex(int(Instance().Unit()));
    });
}
