// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

// Gives advice on the whole pages of size page inside [data, data + bytes). Only advice: a
// system that refuses it still gives ordinary pages.
[[maybe_unused]] void AdviseWholePages(const void* data, std::size_t bytes, std::uintptr_t page,
                                       int advice) {
    if (data == nullptr || bytes < page) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}   // namespace

void AdviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    AdviseWholePages(data, bytes, std::uintptr_t{1} << 21, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void PrefaultPages(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    AdviseWholePages(data, bytes, 4096, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
