#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <vector>

#include "largepages.h"

namespace {

bool SystemAdvisesLargePages() {
  QFile f(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
  return f.open(QIODevice::ReadOnly) && f.readAll().contains("[madvise]");
}

// How many bytes of the heap's mappings the system has been asked to back with large pages.
qint64 AdvisedHeapBytes() {
  QFile f(QStringLiteral("/proc/self/smaps"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpression range(QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) "));
  qint64 total = 0, size = 0;
  bool heap = false;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromLatin1(raw);
    const QRegularExpressionMatch m = range.match(line);
    if (m.hasMatch()) {
      heap = line.endsWith(QLatin1String("[heap]"));
      size = m.captured(2).toLongLong(nullptr, 16) - m.captured(1).toLongLong(nullptr, 16);
    } else if (heap && line.startsWith(QLatin1String("VmFlags:")) && line.contains(QLatin1String(" hg"))) {
      total += size;
    }
  }
  return total;
}

}  // namespace

// Each test runs in a process of its own, so the allocator settings stay with this one.
TEST(LargePages, TheHeapAndWhatItGrowsByAreAdvised) {
  if (!SystemAdvisesLargePages()) GTEST_SKIP() << "the system does not take advice on large pages";
  UseLargePagesForHeap();
  const qint64 atStart = AdvisedHeapBytes();
  EXPECT_GT(atStart, 0);

  // Many small blocks, as a read makes objects: the heap grows by several steps.
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 200000; ++i) {
    blocks.emplace_back(new char[512]);
    blocks.back()[0] = char(i);
    if (i % 256 == 0) KeepHeapOnLargePages();
  }
  KeepHeapOnLargePages();
  // 100 MB were asked for; all but the large pages where the heap's end stood at each check
  // are advised.
  EXPECT_GT(AdvisedHeapBytes(), atStart + (80 << 20));
}
