// telmor-medium: builds and inspects the installation medium's files.
#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <string>

#include "platform/system.h"
#include "runtime/ui.h"
#include "tools/batch_ui.h"
#include "tools/command.h"
#include "tools/scratch.h"

namespace {

struct Command {
  const char* usage;
  const char* about;
  const char* example;
  const char* flag;
  CommandFn fn;
};

std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> table;
  return table;
}

void print_usage(std::FILE* to) {
  std::fprintf(to, "usage: telmor-medium COMMAND ...\n");
  for (const auto& [name, cmd] : commands())
    std::fprintf(to, "  telmor-medium %s %s\n", name.c_str(), cmd.usage);
  std::fprintf(to, "  telmor-medium help [COMMAND]\n");
}

int help(Args& args) {
  if (args.size() == 1) {
    print_usage(stdout);
    return 0;
  }
  if (args.size() != 2) return usage_error("help");
  auto it = commands().find(args[1]);
  if (it == commands().end()) return refuse("help", "unknown command \"" + args[1] + "\"");
  const Command& c = it->second;
  std::printf("usage: telmor-medium %s %s\n\n%s\n\nexample:\n  telmor-medium %s\n", args[1].c_str(),
              c.usage, c.about, c.example);
  return 0;
}

}  // namespace

CommandRegistrar::CommandRegistrar(const char* name, const char* usage, const char* about,
                                   const char* example, const char* flag, CommandFn fn) {
  commands()[name] = Command{usage, about, example, flag, fn};
}

int refuse(const std::string& name, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
  return 1;
}

int usage_error(const std::string& name) {
  if (name == "help") {
    std::fprintf(stderr, "usage: telmor-medium help [COMMAND]\n");
    return 2;
  }
  std::fprintf(stderr, "usage: telmor-medium %s %s\n", name.c_str(), commands().at(name).usage);
  return 2;
}

bool take_flag(Args& args, std::string_view flag) {
  bool found = false;
  for (auto it = args.begin() + 1; it != args.end();) {
    if (*it == flag) {
      it = args.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

std::optional<long> parse_number(const std::string& text, long max) {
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
  if (it == commands().end()) {
    std::fprintf(stderr, "telmor-medium: unknown command \"%s\"\n", args[0].c_str());
    print_usage(stderr);
    return 1;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool option = args[i].size() > 2 && args[i].compare(0, 2, "--") == 0;
    if (option && (it->second.flag == nullptr || args[i] != it->second.flag))
      return refuse(args[0], "unknown option " + args[i]);
  }
  try {
    return it->second.fn(args);
  } catch (const std::bad_alloc&) {
    return refuse(args[0], "out of memory");
  } catch (const std::exception& e) {
    return refuse(args[0], e.what());
  }
}

int main(int argc, char** argv) {
  // A restore piped into "head" goes on to its end.
  platform::ignore_broken_pipes();
  InstalledBatchUi batch;
  if (argc < 2) {
    print_usage(stderr);
    return 2;
  }
  const int status = run_command(Args(argv + 1, argv + argc));
  scratch_finish();
  return status;
}
