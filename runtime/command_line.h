#pragma once
// What both programs' command lines share: the --version text and the end of standard output.
#include <string>

// "PROGRAM (telmor) VERSION", the copyright and the licence, one line each.
std::string version_lines(const std::string& program, const std::string& version);

// Flushes standard output. A write error ("--help > /dev/full") is reported as
// "PROGRAM: write error: REASON" and ends with status 1 (or the failing status given); a reader
// that went away on purpose (a pipe into "head") is no error.
int end_stdout(const std::string& program, int status);
