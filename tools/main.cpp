// telmor-medium: builds and inspects the installation medium's files.
#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <string>

#include "platform/system.h"
#include "runtime/command_line.h"
#include "runtime/ui.h"
#include "tools/batch_ui.h"
#include "tools/command.h"
#include "tools/scratch.h"

namespace {

// Holds the table of subcommands and takes the program from its command line to an exit status.
// The registrars fill the table; run_program deals with the program's own options and passes
// everything else to run_command. That checks the options against the command's one flag, notes in
// operands_from where the operands begin and calls the handler. Handlers come back to take_flag,
// parse_number, refuse and usage_error, and take_flag depends on operands_from being set for the
// running command.
struct Command {
  const char* usage;
  const char* about;
  const char* example;
  const char* flag;
  CommandFn fn;
};

// The table is built on first use: registrars in other files may run before this file's own
// globals are initialised.
std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> table;
  return table;
}

// Where the operands after "--" begin in the running command's arguments (args.size() when
// there is no "--"); options are only looked for before it.
std::size_t operands_from = 0;

void print_usage(std::FILE* to) {
  std::fprintf(to, "usage: telmor-medium COMMAND ...\n");
  for (const auto& [name, cmd] : commands())
    std::fprintf(to, "  telmor-medium %s %s\n", name.c_str(), cmd.usage);
  std::fprintf(to, "  telmor-medium help [COMMAND]\n"
                   "  telmor-medium -h | --help | --version\n"
                   "'--' ends the options. Exit status: 0 done, 1 refused or failed, 2 wrong arguments.\n");
}

// One line saying what is wrong and where help is; status 2.
int wrong_arguments(const std::string& what, const std::string& help_topic) {
  std::fprintf(stderr, "telmor-medium: %s\nTry 'telmor-medium %s' for more information.\n", what.c_str(),
               help_topic.c_str());
  return 2;
}

// A lone "-" is an operand, while "-5" counts as an option and has to stand after "--".
bool is_option(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

int help(Args& args) {
  if (args.size() == 1) {
    print_usage(stdout);
    return 0;
  }
  if (args.size() != 2) return usage_error("help");
  auto it = commands().find(args[1]);
  if (it == commands().end()) return wrong_arguments("unknown command '" + args[1] + "'", "--help");
  const Command& c = it->second;
  std::printf("usage: telmor-medium %s %s\n\n%s\n\nexample:\n  telmor-medium %s\n", args[1].c_str(),
              c.usage, c.about, c.example);
  return 0;
}

}  // namespace

CommandRegistrar::CommandRegistrar(const char* name, const char* usage, const char* about,
                                   const char* example, const char* flag, CommandFn fn) {
  // A second registration under the same name replaces the first.
  commands()[name] = Command{usage, about, example, flag, fn};
}

int refuse(const std::string& name, const std::string& text) {
  std::fprintf(stderr, "telmor-medium: %s: %s\n", name.c_str(), text.c_str());
  return 1;
}

int usage_error(const std::string& name) {
  // "help" is not in the table, so at() below would throw for it; any other name passed in must be
  // registered.
  if (name == "help") return wrong_arguments("usage: telmor-medium help [COMMAND]", "--help");
  return wrong_arguments("usage: telmor-medium " + name + " " + commands().at(name).usage, "help " + name);
}

// Erasing moves the operands one place down, so operands_from has to follow. For "CMD --force --
// --force", run_command leaves CMD and two "--force" with operands_from 2; the first is removed,
// operands_from becomes 1, and the second stays as an operand.
bool take_flag(Args& args, std::string_view flag) {
  bool found = false;
  for (std::size_t i = 1; i < args.size() && i < operands_from;) {
    if (args[i] == flag) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      --operands_from;
      found = true;
    } else {
      ++i;
    }
  }
  return found;
}

std::optional<long> parse_number(const std::string& text, long max) {
  // Nine digits give at most 999999999, which fits even a 32-bit long, so the sum below cannot
  // overflow. Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > max) return std::nullopt;
  return n;
}

int run_command(Args args) {
  if (args[0] == "help") return help(args);
  auto it = commands().find(args[0]);
  if (it == commands().end()) return wrong_arguments("unknown command '" + args[0] + "'", "--help");
  operands_from = args.size();
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--") {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      // After the erase, i is the index of the first operand. Only the first "--" is removed; a
      // later one stays as an operand.
      operands_from = i;
      break;
    }
    // Unknown options are refused before the handler runs, so a mistyped flag has no effect on any
    // file.
    if (is_option(args[i]) && (it->second.flag == nullptr || args[i] != it->second.flag))
      return wrong_arguments(args[0] + ": unknown option '" + args[i] + "'", "help " + args[0]);
  }
  try {
    return it->second.fn(args);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, to give a plain text instead of the
    // library's what().
    return refuse(args[0], "out of memory");
  } catch (const std::exception& e) {
    return refuse(args[0], e.what());
  }
}

namespace {

int run_program(int argc, char** argv) {
  InstalledBatchUi batch;
  if (argc < 2) return wrong_arguments("no command given", "--help");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    if (argc > 2) return wrong_arguments("'" + first + "' takes no arguments", "--help");
    print_usage(stdout);
    return 0;
  }
  if (first == "--version") {
    if (argc > 2) return wrong_arguments("'--version' takes no arguments", "--help");
    std::printf("%s", version_lines("telmor-medium", TELMOR_VERSION).c_str());
    return 0;
  }
  if (first == "--") return wrong_arguments("no command given before '--'", "--help");
  if (is_option(first)) return wrong_arguments("unknown option '" + first + "'", "--help");
  const int status = run_command(Args(argv + 1, argv + argc));
  if (status != 0) batch.ui.print_held();
  // Closing the pipe and waiting for the helper means that its cleaning has ended before the
  // status is returned. The call registered with atexit then finds no pipe and does nothing.
  scratch_finish();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A restore piped into "head" goes on to its end.
  platform::ignore_broken_pipes();
  // run_program has returned, and its command has printed its output, before end_stdout is entered
  // with the status.
  return end_stdout("telmor-medium", run_program(argc, argv));
}
