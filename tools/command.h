// Subcommands of telmor-medium. Each registers itself from the file of its subject: cmd_archive
// (pack, list), cmd_backup (backup, restore, sets, verify), cmd_catalogue, cmd_check, cmd_demo
// (demo, demo-data).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Args = std::vector<std::string>;  // args[0] is the subcommand's name
using CommandFn = int (*)(Args& args);

struct CommandRegistrar {
  // usage: the arguments after the name; about: what the command does; example: one call;
  // flag: the one option ("--force") the command takes, or nullptr.
  CommandRegistrar(const char* name, const char* usage, const char* about, const char* example,
                   const char* flag, CommandFn fn);
};

// Runs a subcommand (args[0] is its name). Exit status: 0 done, 1 refused or failed, 2 wrong
// arguments. An exception ends only the command, reported as its failure.
int run_command(Args args);

// Prints "NAME: text" to stderr and returns 1.
int refuse(const std::string& name, const std::string& text);
// Prints the command's usage line and where its help is, and returns 2.
int usage_error(const std::string& name);
// Removes every occurrence of `flag` before "--" from args; true when there was one.
bool take_flag(Args& args, std::string_view flag);
// A number written in decimal digits only, within 0..max.
std::optional<long> parse_number(const std::string& text, long max);
