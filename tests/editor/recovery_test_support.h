// What the recovery tests share.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <QtGlobal>

// The id of a process that has ended: a child that exited and was reaped.
inline qint64 EndedPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}
