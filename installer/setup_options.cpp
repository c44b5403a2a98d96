// Parsing of telmor-setup's command line.
#include "installer/setup_options.h"

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

SetupOptions parse_setup_options(const std::vector<std::string>& args) {
  SetupOptions o;
  for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    const bool takes_value = a == "--drive" || a == "--log";
    if (takes_value && i + 1 >= args.size()) {
      o.error = a + " needs a value";
    } else if (a == "--drive") {
      const std::string& v = args[++i];
      if (v.size() != 1 || !is_letter(v[0]))
        o.error = "--drive takes one letter, not '" + v + "'";
      else
        o.drive = std::string(1, upper(v[0]));
    } else if (a == "--log") {
      o.log = args[++i];
      if (o.log.empty()) o.error = "--log needs a file name";
    } else if (a == "--unattended") {
      o.unattended = true;
    } else if (a == "--help") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else {
      o.error = "unknown argument '" + a + "'";
    }
  }
  if (o.error.empty() && o.unattended && o.drive.empty() && !o.help && !o.version)
    o.error = "--unattended needs --drive";
  return o;
}

std::string setup_usage() {
  return "Usage: telmor-setup [--drive LETTER] [--log FILE] [--unattended]\n"
         "       telmor-setup --help | --version\n"
         "  --drive LETTER  install on this drive (the drive scan's proposal is skipped)\n"
         "  --log FILE      append one line per event to FILE\n"
         "  --unattended    install without windows and without an X display (needs --drive);\n"
         "                  exit status 0 installed, 3 cancelled, 2 fatal stop, 1 refused start\n";
}
