// Subcommands of telmor-medium. Each lives in its own file and registers itself.
#pragma once

using CommandFn = int (*)(int argc, char** argv);  // argv[0] is the subcommand's name

struct CommandRegistrar {
  CommandRegistrar(const char* name, const char* usage, CommandFn fn);
};

// Runs another subcommand with the given arguments (args[0] is its name); 2 when unknown.
int run_command(int argc, char** argv);
