// Program files replaced all together or not at all. Before a file of the installation is
// created or replaced, a journal line in the installation folder says what was there: "K path"
// when the previous version is kept aside (renamed to "~alt." + its name in its own folder),
// "N path" when the file is new. A run that succeeds renames the journal to its committed name and
// then removes the kept versions; a run that ends otherwise (a failure, a fatal stop, the process
// ending through its termination handlers) puts them back and removes the new files. The next
// start completes what a killed run left: forward from a committed journal, back from an open one.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_file.h"

struct ReplaceState {
  bool active = false;             // this run's journal is open
  int refusal = 0;                 // the code every keep_previous gives: no journal can be written
  std::string root;                // host path of the target drive's root
  std::string folder;              // the installation folder below it, "WTELMORD"
  std::vector<std::string> lines;  // the journal's lines as written, "K WTELMORD/TDB/text.txt"
  std::set<std::string> handled;   // the paths taken care of in this run
  platform::RecordFile journal;
};

ReplaceState& replace_state();
void reset_replace_state();

// At the run's first write on the current drive (its lock held, its folders made): completes the
// journal an interrupted run left and opens this run's. A journal that cannot be had makes every
// keep_previous fail with its code, so that nothing is written that could not be put back.
void begin_replacing();
// Before `dos` is created or replaced: 0, or the code that keeps it from being written. A held
// file, a folder, a FIFO or a file reached through a link is left to the writer, as without a
// journal.
int keep_previous(std::string_view dos);
// The kept version of `dos` back in its place (its replacement was not made).
void put_back_previous(std::string_view dos);
// The run succeeded: true when the new files stand; false when they had to be rolled back.
bool commit_replacing();
// The run ends without success: the kept versions back, the new files removed.
void roll_back_replacing();
// Completes the journal of an interrupted run on the current drive; 0 or the code of what could
// not be done (the journal then stays for the next start).
int complete_interrupted_run();
