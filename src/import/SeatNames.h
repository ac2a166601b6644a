#pragma once
// How seat names are matched: the same seat is written with full-width or half-width parentheses, with or
// without blanks; its key folds the widths (NFKC) and drops the blanks. The name stored is the first one seen.

#include <QByteArray>
#include <QString>

// The matching key of a seat name: folded, without blanks, as GBK cut to the 64-byte name field.
QByteArray SeatKey(const QString &name);

// True for a seat that stands for many investors, such as 机构专用, 深股通专用 and 沪股通专用: each of its rows
// in a listing is another investor, so its rows are never merged by name.
bool IsSharedSeat(const QString &name);
