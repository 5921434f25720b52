#include "largepages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Every page of memory a process touches for the first time costs a fault, and on a virtual
// machine that fault is dear: reading a document of 100,000 objects touched some 37,000 pages,
// a fifth of the read's time. A large page is faulted once for 512 small ones. The C library
// can do this itself (its "hugetlb" tunable) but only when told through the environment before
// the program starts; this does the same from inside.
namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
// How far the heap grows at a time: one request to the system per step, and a step is whole
// large pages.
constexpr int kGrowthStep = 32 << 20;
// Blocks up to this size come from the heap (on large pages) rather than a mapping of their
// own, each of which would be faulted page by page and handed back when freed. The C library
// raises its own threshold to this value as large blocks come and go; fixing it keeps that
// once the step above is set, which would otherwise freeze the threshold at its start.
constexpr int kMapThreshold = 32 << 20;

bool gEnabled = false;
std::uintptr_t gAdvisedTo = 0;

bool SystemOffersLargePages() {
  // "always" needs no advice; "never" refuses it; "madvise" is where advice helps.
  std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
  if (!f) return false;
  char text[128] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  for (const char* p = text; *p; ++p)
    if (p[0] == '[' && p[1] == 'm') return true;  // "[madvise]"
  return false;
}

}  // namespace

void UseLargePagesForHeap() {
  if (gEnabled || !SystemOffersLargePages()) return;
  mallopt(M_TOP_PAD, kGrowthStep);
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  gAdvisedTo = reinterpret_cast<std::uintptr_t>(sbrk(0));
  gEnabled = true;
  // One step of growth now, advised before anything is put in it.
  void* volatile block = std::malloc(kLargePage);  // volatile: kept, though never used
  std::free(block);
  KeepHeapOnLargePages();
}

void KeepHeapOnLargePages() {
  if (!gEnabled) return;
  // sbrk(0) reads the break the C library keeps: no system call.
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (end <= gAdvisedTo) {
    // The library gave memory back at the top: what grows there again is new to the system.
    gAdvisedTo = end;
    return;
  }
  // Whole large pages only: the one holding the old end may already have small pages in it.
  const std::uintptr_t from = (gAdvisedTo + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t to = end & ~(kLargePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  gAdvisedTo = end;
}
