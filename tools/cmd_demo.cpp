// telmor-medium demo: builds the whole demonstration medium from the sources in medium/: the
// installation archive (the message catalogue first, then the stand-in program files), the four
// documents as PDF files and the example backup set TMR00000 written by the backup engine.
// The medium is built in a new folder beside OUTDIR and takes OUTDIR's place only when whole.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "installer/archive_format.h"
#include "installer/checksums.h"
#include "platform/cp1252.h"
#include "platform/filesys.h"
#include "runtime/constants.h"
#include "runtime/text.h"
#include "tools/command.h"
#include "tools/demo_data.h"
#include "tools/host_files.h"
#include "tools/medium_sums.h"
#include "tools/pdf_document.h"
#include "tools/scratch.h"
#include "tools/tool_drives.h"

namespace fs = std::filesystem;

namespace {

constexpr int document_count = 4;

std::vector<fs::path> document_sources(const fs::path& src) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(src / "documents", ec))
    if (e.path().extension() == ".txt" && regular_file_problem(e.path()).empty()) found.push_back(e.path());
  return found;
}

// Each documents/NAME.txt becomes NAME.pdf: the first line is the title, the rest the text.
std::string write_documents(const fs::path& src, const fs::path& out) {
  for (const auto& path : document_sources(src)) {
    std::string text;
    if (std::string why = read_host_file(path, text); !why.empty()) return path.string() + ": " + why;
    std::istringstream lines(text);
    std::string title, line;
    std::getline(lines, title);
    std::vector<std::string> body;
    while (std::getline(lines, line)) body.push_back(cp1252(line));
    const fs::path target = out / path.filename().replace_extension(".pdf");
    if (std::string why = write_host_file(target, make_pdf(cp1252(title), body)); !why.empty())
      return target.string() + ": " + why;
  }
  return {};
}

// The archive's manifest: the compiled catalogue first, then medium/program/manifest.txt.
std::string write_manifest(const fs::path& src, const fs::path& staging) {
  std::string program;
  if (std::string why = read_host_file(src / "program" / "manifest.txt", program); !why.empty())
    return why;
  std::ostringstream m;
  m << catalogue_path << "\t" << (staging / "text.txt").string() << "\n";
  std::istringstream lines(program);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    m << line.substr(0, tab) << "\t" << fs::absolute(src / "program" / line.substr(tab + 1)).string() << "\n";
  }
  return write_host_file(staging / "manifest.txt", m.str());
}

std::string write_demo_files(const fs::path& tmr) {
  for (const auto& [name, bytes] : make_demo_data())
    if (std::string why = write_host_file(tmr / name, bytes); !why.empty())
      return "cannot write " + (tmr / name).string() + ": " + why;
  return {};
}

std::string write_demo_data(const fs::path& tmr) {
  std::error_code ec;
  const fs::file_status st = fs::status(tmr, ec);
  if (fs::exists(st) && !fs::is_directory(st)) return tmr.string() + " is not a folder";
  const bool existed = fs::exists(st);
  fs::create_directories(tmr, ec);
  if (ec) return "cannot make the folder " + tmr.string() + ": " + ec.message();
  if (std::string why = lock_for_writing(tmr); !why.empty()) return why;
  const std::string why = write_demo_files(tmr);
  // A folder made here for the caller holds the data files only.
  if (!existed) remove_lock_file(tmr);
  return why;
}

// Empty when `src` holds what the demonstration medium is built from.
std::string sources_problem(const fs::path& src) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) return src.string() + " is not a folder of medium sources";
  for (const char* file : {"catalogue.txt", "program/manifest.txt"})
    if (std::string why = regular_file_problem(src / file); !why.empty())
      return (src / file).string() + ": " + why;
  const std::size_t documents = document_sources(src).size();
  if (documents != document_count)
    return (src / "documents").string() + " holds " + std::to_string(documents) +
           " .txt files, the medium has " + std::to_string(document_count);
  return {};
}

// True when `name` is one of the files a demonstration medium consists of: the two archive
// files, a document, a file of the example set, the checksum list and its signature, and the
// lock file that a run which locked the folder left.
bool is_medium_file_name(const std::string& name) {
  const std::string upper = upper_ascii(name);
  return name == archive_directory_name || name == archive_stream_name || upper.ends_with(".PDF") ||
         upper == "TMR00000.001" || upper == "TMR00000.W01" || name == checksum_list_name ||
         name == signature_name || name == platform::folder_lock_name;
}

// Empty when `out` holds a medium the tool made (its archive files, and nothing but the files of
// a medium), else what else it holds: only such a folder may be replaced.
std::string not_a_medium(const fs::path& out) {
  std::error_code ec;
  int archive_files = 0;
  for (const auto& e : fs::directory_iterator(out, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || e.is_symlink(ec) || !is_medium_file_name(name))
      return out.string() + " holds " + name + ", which is not a file of a medium";
    if (name == archive_directory_name || name == archive_stream_name) ++archive_files;
  }
  if (ec) return "cannot read " + out.string() + ": " + ec.message();
  if (archive_files != 2) return out.string() + " holds no installation archive";
  return {};
}

// True when `dir` holds nothing but perhaps the lock file that a run which locked it left.
bool holds_nothing(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename() != platform::folder_lock_name) return false;
  return !ec;
}

// Empty when the finished medium may take `out`'s place: nothing there yet, an empty folder,
// or with --force a folder that holds a medium.
std::string out_problem(const fs::path& out, const fs::path& src, bool force) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(out, ec);
  if (!fs::exists(st)) return {};
  if (fs::is_symlink(st)) return out.string() + " is a symbolic link; name the folder itself";
  if (!fs::is_directory(st)) return out.string() + " exists and is not a folder";
  const fs::path rel = fs::weakly_canonical(src, ec).lexically_relative(fs::weakly_canonical(out, ec));
  if (!rel.empty() && *rel.begin() != "..") return "the sources " + src.string() + " lie in " + out.string();
  if (holds_nothing(out)) return {};
  if (!force) return out.string() + " is not empty; --force replaces it with the medium";
  if (std::string why = not_a_medium(out); !why.empty())
    return why + "; --force replaces only an empty folder or a medium";
  return {};
}

// Moves the finished `build` to `out`; what was at `out` is removed afterwards.
std::string put_in_place(const fs::path& build, const fs::path& out, bool force) {
  const mode_t mask = umask(0);
  umask(mask);
  chmod(build.c_str(), 0777 & ~mask);  // made private by mkdtemp
  if (::rename(build.c_str(), out.c_str()) == 0) return {};
  if (errno != ENOTEMPTY && errno != EEXIST) return std::strerror(errno);
  // An empty folder that this run locked holds the lock file: it is exchanged like a medium.
  if (!force && !holds_nothing(out)) return out.string() + " was filled meanwhile; --force replaces it";
  // `build` now holds what was at `out`; it stays registered, so a kill here still removes it.
  if (renameat2(AT_FDCWD, build.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) != 0)
    return std::strerror(errno);
  // What was filled in meanwhile goes only when it is a medium too (and --force was given); else
  // it comes back.
  if (!holds_nothing(build)) {
    std::string why = force ? not_a_medium(build) : build.string() + "/ holds files";
    if (!why.empty()) {
      renameat2(AT_FDCWD, build.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE);
      return out.string() + " was filled meanwhile and " + why.substr(build.string().size() + 1);
    }
  }
  std::error_code ec;
  fs::remove_all(build, ec);
  return {};
}

int run(std::vector<std::string> args) { return run_command(std::move(args)); }

int demo(Args& args) {
  const bool force = take_flag(args, "--force");
  if (args.size() < 2 || args.size() > 3) return usage_error("demo");
  fs::path out = fs::absolute(args[1]).lexically_normal();
  if (!out.has_filename()) out = out.parent_path();
  if (out == out.root_path()) return refuse("demo", "the medium cannot replace " + out.string());
  const fs::path src = fs::absolute(args.size() == 3 ? args[2] : TELMOR_MEDIUM_SOURCES);
  if (std::string why = sources_problem(src); !why.empty()) return refuse("demo", why);
  if (std::string why = out_problem(out, src, force); !why.empty()) return refuse("demo", why);
  std::error_code exists_ec;
  if (fs::exists(fs::symlink_status(out, exists_ec)))
    if (std::string why = lock_for_writing(out); !why.empty()) return refuse("demo", why);

  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  const fs::path build = scratch_folder(out.filename().string() + ".new", out.parent_path());
  const fs::path staging = scratch_folder("telmor-medium-demo");
  if (build.empty() || staging.empty())
    return refuse("demo", "cannot make a folder beside " + out.string() + " or a temporary one");

  std::string failed;
  auto step = [&](const std::string& why, const char* what) {
    if (!why.empty()) failed = std::string(what) + " failed: " + why;
    return why.empty();
  };
  auto status = [](int s) { return s == 0 ? std::string() : std::string("see above"); };
  const bool ok =
      step(status(run(
               {"catalogue", (src / "catalogue.txt").string(), (staging / "text.txt").string()})),
           "compiling the catalogue") &&
      step(write_manifest(src, staging), "writing the archive manifest") &&
      step(status(run({"pack", (staging / "manifest.txt").string(), build.string()})),
           "packing the archive") &&
      step(write_documents(src, build), "writing the documents") &&
      step(write_demo_data(staging / "data" / "WTELMORD" / "TMR"),
           "writing the demonstration data") &&
      step(status(run({"backup", (staging / "data").string(), build.string(), "0"})),
           "writing the example backup set") &&
      // The backup into the medium being built left its lock file, which is no file of a medium.
      step(remove_lock_file(build), "removing the backup's lock file") &&
      step(write_medium_sums(build), "writing SHA256SUMS") &&
      step(put_in_place(build, out, force), "putting the medium in place");
  fs::remove_all(staging, ec);
  scratch_drop(staging);
  if (!ok) fs::remove_all(build, ec);
  scratch_drop(build);
  if (!ok) return refuse("demo", failed);
  std::printf("demonstration medium written to %s\n", out.c_str());
  return 0;
}

int demo_data(Args& args) {
  if (args.size() != 2) return usage_error("demo-data");
  if (std::string why = write_demo_data(args[1]); !why.empty()) return refuse("demo-data", why);
  return 0;
}

const CommandRegistrar demo_command(
    "demo", "[--force] OUTDIR [MEDIUM_SOURCES]",
    "Builds the demonstration medium (archive, documents as PDF, example backup set TMR00000)\n"
    "from MEDIUM_SOURCES (default: the installed sources in " TELMOR_MEDIUM_SOURCES ")\n"
    "in a new folder beside OUTDIR,\n"
    "which takes OUTDIR's place when it is whole. An OUTDIR that holds files is replaced only\n"
    "with --force, and only when it holds a medium (its archive files and nothing but a medium's\n"
    "files); a file or a link as OUTDIR is refused.",
    "demo --force build/medium/demo medium", "--force", demo);
const CommandRegistrar demo_data_command(
    "demo-data", "DIR", "Writes the demonstration data files (STAMM.DAT ...) into DIR, made when missing.",
    "demo-data data/WTELMORD/TMR", nullptr, demo_data);

}  // namespace
