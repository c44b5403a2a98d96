// Subcommands of telmor-medium. Each lives in its own file and registers itself.
#pragma once

using CommandFn = int (*)(int argc, char** argv);  // argv[0] is the subcommand's name

struct CommandRegistrar {
  CommandRegistrar(const char* name, const char* usage, CommandFn fn);
};
