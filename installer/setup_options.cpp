// Parsing of telmor-setup's command line.
#include "installer/setup_options.h"

#include "platform/cp1252.h"

namespace {

// Turns the argument list into a SetupOptions in one pass from left to right. Each option's name
// is split from a joined value at the first '=' and goes to set_value or set_flag, depending on
// whether it takes a value. The first error stops the pass. Rules that tie options together are
// tested after it, so the order of the options does not matter to them. Callers must look at error
// first, since the other fields may be only partly filled.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool takes_value(const std::string& name) { return name == "--drive" || name == "--log" || name == "--medium"; }

bool is_flag(const std::string& name) {
  return name == "--unattended" || name == "--help" || name == "-h" || name == "--version" ||
         name == "--verify" || name == "--repair" || name == "--uninstall";
}

void set_value(SetupOptions& o, const std::string& name, const std::string& v) {
  if (name == "--drive") {
    // The size is tested before v[0] is read, so an empty value is refused here too. "c" is stored
    // as "C", while "C:" is an error.
    if (v.size() != 1 || !is_letter(v[0]))
      o.error = "--drive takes one letter, not '" + v + "'";
    else
      o.drive = std::string(1, upper_ascii(v[0]));
  } else if (v.empty()) {
    // Only --log and --medium get this far, which is why one test on the name picks the wording
    // and the field.
    o.error = name + " needs a " + (name == "--log" ? "file" : "folder") + " name";
  } else {
    (name == "--log" ? o.log : o.medium) = v;
  }
}

void set_flag(SetupOptions& o, const std::string& name) {
  if (name == "--unattended") o.unattended = true;
  if (name == "--help" || name == "-h") o.help = true;
  if (name == "--version") o.version = true;
  const Maintenance task = name == "--verify"   ? Maintenance::verify
                           : name == "--repair" ? Maintenance::repair
                           : name == "--uninstall" ? Maintenance::uninstall
                                                   : Maintenance::none;
  // Flags that name no task leave here, so they cannot reset a task set earlier.
  if (task == Maintenance::none) return;
  // Giving the same task twice is accepted; only two different ones conflict.
  if (o.task != Maintenance::none && o.task != task) o.error = "--verify, --repair and --uninstall exclude each other";
  o.task = task;
}

}  // namespace

SetupOptions parse_setup_options(const std::vector<std::string>& args) {
  SetupOptions o;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    // The program has no positional arguments, so a lone "-" and whatever follows "--" are errors,
    // even a valid option name. The empty test must come before a[0].
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      o.error = "unexpected argument '" + a + "'";
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    const std::size_t eq = a.find('=');
    // Without '=' eq is npos and substr takes the whole argument. "--log=a=b" splits into "--log"
    // and "a=b".
    const std::string name = a.substr(0, eq);
    // The separate form takes the next argument whatever it looks like, so "--log --help" names a
    // file "--help", and ++i keeps the loop from reading it again. "--log=" hands over an empty
    // value, which set_value refuses.
    if (takes_value(name)) {
      if (eq != std::string::npos)
        set_value(o, name, a.substr(eq + 1));
      else if (i + 1 < args.size())
        set_value(o, name, args[++i]);
      else
        o.error = "option '" + name + "' needs a value";
    } else if (is_flag(name)) {
      // Tests for the '=' itself, so "--help=" is refused even though nothing follows it.
      if (eq != std::string::npos)
        o.error = "option '" + name + "' takes no value";
      else
        set_flag(o, name);
    } else {
      o.error = "unknown option '" + name + "'";
    }
  }
  // --help and --version lift the need for a drive. Both closing checks run only while error is
  // empty, so with --unattended --verify and no drive this message is the one that stays.
  if (o.error.empty() && o.unattended && o.drive.empty() && !o.help && !o.version)
    o.error = "--unattended needs --drive";
  if (o.error.empty() && o.task != Maintenance::none && o.drive.empty() && !o.help && !o.version)
    o.error = "--verify, --repair and --uninstall need --drive";
  return o;
}

std::string setup_usage() {
  return "Usage: telmor-setup [--medium DIR] [--drive LETTER] [--log FILE] [--unattended]\n"
         "       telmor-setup --verify | --uninstall --drive LETTER [--log FILE]\n"
         "       telmor-setup --repair --drive LETTER [--medium DIR] [--log FILE]\n"
         "       telmor-setup --help | --version\n"
         "Installs TELMOR from its installation medium (the working folder, or DIR).\n"
         "  --medium DIR    take the installation medium from DIR instead of the working folder\n"
         "  --drive LETTER  install on this drive (the drive scan's proposal is skipped)\n"
         "  --log FILE      append one line per event to FILE\n"
         "  --unattended    install without windows and without an X display (needs --drive)\n"
         "  --verify        compare the installed files with the installation's record\n"
         "                  (\\WTELMORD\\SHA256SUMS); name each changed or missing one\n"
         "  --repair        check the medium, then rewrite the changed or missing program files\n"
         "  --uninstall     remove the recorded program files; data files and backups stay\n"
         "  -h, --help      show this help and end\n"
         "  --version       show the version and end\n"
         "Options take their value as '--drive C' or '--drive=C'; '--' ends the options.\n"
         "A medium with SHA256SUMS must match it, and must carry SHA256SUMS.minisig signed by a\n"
         "key in /etc/telmor/trusted-keys (or TELMOR_TRUSTED_KEYS) when keys are set up there.\n"
         "Exit status: 0 installed or left with Abbrechen, 1 refused start or usage error,\n"
         "2 fatal stop on a file error, 3 (unattended) Installation abgebrochen;\n"
         "--verify, --repair, --uninstall: 0 whole or done, 1 not whole or refused.\n";
}

std::string setup_usage_error(const std::string& error) {
  return "telmor-setup: " + error + "\nTry 'telmor-setup --help' for more information.\n";
}
