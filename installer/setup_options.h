// The command line of telmor-setup. Without options the program runs as it always has.
#pragma once

#include <string>
#include <vector>

#include "installer/install_record.h"

struct SetupOptions {
  bool help = false;
  bool version = false;
  bool unattended = false;
  std::string drive;   // one upper-case letter, or empty
  std::string log;     // host path of the run log, or empty
  std::string medium;  // host folder of the installation medium, or empty for the working folder
  Maintenance task = Maintenance::none;  // --verify, --repair, --uninstall: no window, no install
  std::string error;   // set when the command line is not usable
};

// Reads the arguments after the program name, GNU style: "--opt value" or "--opt=value", and
// "--" ends the options.
SetupOptions parse_setup_options(const std::vector<std::string>& args);
std::string setup_usage();
// The two lines a usage error prints: the error and where to find the usage.
std::string setup_usage_error(const std::string& error);
