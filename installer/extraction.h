// Unpacking the installation archive onto the target drive.
#pragma once

// Writes every file of d_tmrD.000/d_tmrD.dat (in source_dir) relative to the current folder,
// brings the runtime into service after the first file and copies the documents after the last.
// On return run_ok is 1 when all entries were written, else 0 (an error report has been shown);
// io_code holds the last result taken.
void extract_archive();
