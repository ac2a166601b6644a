/*
 * Rounds the range inward to whole 2 MiB steps and advises huge pages there; without MADV_HUGEPAGE
 * it does nothing.
 */
#include "LargePages.h"

#include <cstdint>

#include <sys/mman.h>

void AdviseLargePages(void *data, qint64 size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t step = std::uintptr_t(2) << 20;
    // Example: data 0x1FF000, size 4 MiB gives from 0x200000, to 0x400000: one step.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + step - 1) & ~(step - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(step - 1);
    if (size > 0 && to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
