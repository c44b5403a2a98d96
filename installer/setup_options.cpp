// Parsing of telmor-setup's command line.
#include "installer/setup_options.h"

#include "platform/cp1252.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool takes_value(const std::string& name) { return name == "--drive" || name == "--log" || name == "--medium"; }

bool is_flag(const std::string& name) {
  return name == "--unattended" || name == "--help" || name == "-h" || name == "--version";
}

void set_value(SetupOptions& o, const std::string& name, const std::string& v) {
  if (name == "--drive") {
    if (v.size() != 1 || !is_letter(v[0]))
      o.error = "--drive takes one letter, not '" + v + "'";
    else
      o.drive = std::string(1, upper_ascii(v[0]));
  } else if (v.empty()) {
    o.error = name + " needs a " + (name == "--log" ? "file" : "folder") + " name";
  } else {
    (name == "--log" ? o.log : o.medium) = v;
  }
}

void set_flag(SetupOptions& o, const std::string& name) {
  if (name == "--unattended") o.unattended = true;
  if (name == "--help" || name == "-h") o.help = true;
  if (name == "--version") o.version = true;
}

}  // namespace

SetupOptions parse_setup_options(const std::vector<std::string>& args) {
  SetupOptions o;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      o.error = "unexpected argument '" + a + "'";
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    const std::size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    if (takes_value(name)) {
      if (eq != std::string::npos)
        set_value(o, name, a.substr(eq + 1));
      else if (i + 1 < args.size())
        set_value(o, name, args[++i]);
      else
        o.error = "option '" + name + "' needs a value";
    } else if (is_flag(name)) {
      if (eq != std::string::npos)
        o.error = "option '" + name + "' takes no value";
      else
        set_flag(o, name);
    } else {
      o.error = "unknown option '" + name + "'";
    }
  }
  if (o.error.empty() && o.unattended && o.drive.empty() && !o.help && !o.version)
    o.error = "--unattended needs --drive";
  return o;
}

std::string setup_usage() {
  return "Usage: telmor-setup [--medium DIR] [--drive LETTER] [--log FILE] [--unattended]\n"
         "       telmor-setup --help | --version\n"
         "Installs TELMOR from its installation medium (the working folder, or DIR).\n"
         "  --medium DIR    take the installation medium from DIR instead of the working folder\n"
         "  --drive LETTER  install on this drive (the drive scan's proposal is skipped)\n"
         "  --log FILE      append one line per event to FILE\n"
         "  --unattended    install without windows and without an X display (needs --drive)\n"
         "  -h, --help      show this help and end\n"
         "  --version       show the version and end\n"
         "Options take their value as '--drive C' or '--drive=C'; '--' ends the options.\n"
         "Exit status: 0 installed or left with Abbrechen, 1 refused start or usage error,\n"
         "2 fatal stop on a file error, 3 (unattended) Installation abgebrochen.\n";
}

std::string setup_usage_error(const std::string& error) {
  return "telmor-setup: " + error + "\nTry 'telmor-setup --help' for more information.\n";
}
