// The command line's export run in the test's own process, with what it prints to stderr.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <cstdio>

#include "headless_export.h"

struct ExportResult {
  int exitCode = -1;
  QString err;  // everything printed to stderr
};

inline ExportResult RunExportCapturingStderr(const QString& out, const QString& doc) {
  ExportResult r;
  QTemporaryFile capture;
  if (!capture.open()) {
    ADD_FAILURE() << "no temporary file";
    return r;
  }
  std::fflush(stderr);
  const int saved = dup(fileno(stderr));
  dup2(capture.handle(), fileno(stderr));
  r.exitCode = RunHeadlessExport(out, doc);
  std::fflush(stderr);
  dup2(saved, fileno(stderr));
  close(saved);
  QFile printed(capture.fileName());
  if (printed.open(QIODevice::ReadOnly)) r.err = QString::fromLocal8Bit(printed.readAll());
  return r;
}
