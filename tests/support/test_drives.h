// Temporary drives for tests: a fresh drive table whose letters point at folders under one
// temporary directory, with small helpers to put and read files by drive and host-relative path.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Thrown by the exit hook that the test mains install, instead of ending the process.
struct ProgramExit {
  int status;
  bool handlers_run;
};

// Runs `routine`; the exit status when it ended the program, -1 when it returned.
template <class Routine>
int exit_status_of(Routine&& routine) {
  try {
    routine();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return -1;
}

class TempDrives {
 public:
  // Creates drives for every letter in `letters` (for example "CD") in a new folder under
  // `parent` (default: the temporary folder); C becomes current at its root.
  explicit TempDrives(std::string_view letters = "CD", const std::string& parent = "");
  ~TempDrives();
  TempDrives(const TempDrives&) = delete;
  TempDrives& operator=(const TempDrives&) = delete;

  const std::string& root() const { return root_; }
  const std::string& table() const { return table_; }
  // Host path of `rel` (slash-separated) inside the drive's root folder.
  std::string host(char drive, std::string_view rel = "") const;
  void add_drive(char drive);
  void write(char drive, std::string_view rel, std::string_view bytes) const;
  std::string read(char drive, std::string_view rel) const;
  bool exists(char drive, std::string_view rel) const;
  void mkdir(char drive, std::string_view rel) const;

 private:
  std::string root_;
  std::string table_;
};

// mkdir -p of the host folder that holds `path`; false when a folder could not be made.
bool make_parent_folders(const std::string& path);
// Writes `bytes` to the host file `path`, making its folders when they are missing. Fails
// silently, as a stream would: a test may write where nothing can be.
void write_host_file(const std::string& path, std::string_view bytes);
// Closes the files the runtime keeps open between routines: the catalogue, the backup set's data
// file, the list file and the installation lock.
void close_kept_files();
// Writes the backup engine's sequence record \WTELMORD\ss.dat on `drive` holding `last`.
void put_sequence(const TempDrives& drives, int32_t last, char drive = 'C');
// Writes a catalogue holding every text the engines ask for ("I9403 <$$$>", ...) on `drive` and
// opens it; returns whether it opened.
bool open_engine_catalogue(const TempDrives& drives, char drive = 'C');
// The bytes of that catalogue.
std::string_view engine_catalogue_text();

// The process's open file descriptors.
std::set<int> open_descriptors();
// Descriptors open now that were not in `before`, the files the state objects keep closed first.
std::vector<int> files_opened_since(const std::set<int>& before);
// Resets the run for a test: every state object back to the state of program start, its files
// closed (the drive table stays).
void reset_everything();
// A fresh run of the routines: the run state with the backup and viewer states; the catalogue,
// drives, files and seams stay as they are.
void reset_run();
