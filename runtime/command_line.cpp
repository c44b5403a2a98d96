/*
 * Builds the version text and, at the end of a run, turns lost standard output into a failing exit
 * status.
 */
#include "runtime/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string version_lines(const std::string& program, const std::string& version) {
  return program + " (telmor) " + version +
         "\n"
         "Copyright (C) 2026 The TELMOR setup team.\n"
         "License: proprietary. All rights reserved by the TELMOR setup team; installing and\n"
         "running the programs and the demonstration medium as packaged is permitted.\n";
}

int end_stdout(const std::string& program, int status) {
  // Cleared so that no stale error is named. Flushing brings out late write errors, ferror finds
  // earlier ones; a closed pipe does not change the status.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  if (errno == EPIPE) return status;
  const int error = errno;
  std::fprintf(stderr, "%s: write error on standard output%s%s\n", program.c_str(), error != 0 ? ": " : "",
               error != 0 ? std::strerror(error) : "");
  return status != 0 ? status : 1;
}
