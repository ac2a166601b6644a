#pragma once
// The unit every grid draws amounts in (元, 万, 亿): one choice for the whole program, kept in the
// settings (run.lhb.unit); each choice box and each grid that shows amounts follows it.

#include "kit/CellStyle.h"

#include <QObject>

class QComboBox;

class TAmountUnits : public QObject
{
    Q_OBJECT
public:
    static TAmountUnits &Instance();
    TAmountUnit Unit() const;
    // Stores the unit and tells the grids and choice boxes; nothing happens when it is the same.
    void SetUnit(TAmountUnit unit);
    // Fills a combo box with 元, 万 and 亿 and keeps it and the stored unit in step both ways.
    static void LinkChoice(QComboBox *combo);

signals:
    void Changed();
};
