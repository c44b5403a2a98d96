// The check of an installation medium against its checksum list SHA256SUMS and, when trusted keys
// are set up, against the list's minisign signature. Used at the setup's start, by its repair and
// by telmor-medium check.
#pragma once

#include <string>
#include <vector>

#include "installer/checksums.h"

struct TrustedKey {
  std::string file;  // host path of the key file
  MinisignKey key;
};

// The keys in the trusted-keys folder (files ending in ".pub"); a missing folder holds none.
// Empty string, or why a key file or the folder cannot be used (UTF-8).
std::string load_trusted_keys(const std::string& folder, std::vector<TrustedKey>& keys);

struct MediumFinding {
  std::string name;     // the file concerned, as in the medium folder
  std::string problem;  // UTF-8, German
};

struct MediumCheck {
  bool listed = false;                 // the medium holds SHA256SUMS
  std::string signed_by;               // key file that verified the signature, when one did
  std::vector<MediumFinding> findings; // empty: the medium is whole
  ChecksumList list;                   // the list as read
};

// Checks the medium in the host folder `folder`: every listed file present and equal to its
// sum, every name of `must_be_listed` listed, and, with `keys`, a signature of the list by one
// of them. Each listed file is read once and kept (platform/kept_files.h): what is read from
// it later is what was checked.
MediumCheck check_medium(const std::string& folder, const std::vector<std::string>& must_be_listed,
                         const std::vector<TrustedKey>& keys);

// The files the setup reads from its medium, by the names it opens them by: the archive, the
// documents, the example backup set.
std::vector<std::string> files_read_from_medium();

// At start, before any window asks anything: a medium with a checksum list, or any medium while
// trusted keys are set up, must be whole and signed as above. Otherwise a plain message box
// names the file and the program ends (status 1) before anything is written. A medium without
// a list while no key is set up is installed unchecked, which the log says. After a check the
// setup reads from the medium only the files checked, by the names it found them by: a name
// without a file at the check stays without one for the run.
void refuse_unchecked_medium();
