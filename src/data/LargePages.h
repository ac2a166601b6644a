#pragma once
// Large pages for big buffers that are filled once: filling them then takes one page fault per 2 MiB
// instead of one per 4 KiB. Only advice: where the system has no large pages nothing changes.

#include <QtGlobal>

// Asks for large pages over the whole 2 MiB steps that lie inside [data, data + size).
void AdviseLargePages(void *data, qint64 size);
