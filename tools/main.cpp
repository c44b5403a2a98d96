// telmor-medium: builds and inspects the installation medium's files.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "tools/command.h"

namespace {

struct Command {
  const char* usage;
  CommandFn fn;
};

std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> table;
  return table;
}

int usage() {
  std::fprintf(stderr, "usage: telmor-medium COMMAND ...\n");
  for (const auto& [name, cmd] : commands()) std::fprintf(stderr, "  telmor-medium %s\n", cmd.usage);
  return 2;
}

}  // namespace

CommandRegistrar::CommandRegistrar(const char* name, const char* usage_text, CommandFn fn) {
  commands()[name] = Command{usage_text, fn};
}

int run_command(int argc, char** argv) {
  auto it = commands().find(argv[0]);
  if (it == commands().end()) return usage();
  return it->second.fn(argc, argv);
}

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  return run_command(argc - 1, argv + 1);
}
