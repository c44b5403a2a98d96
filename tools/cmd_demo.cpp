// telmor-medium demo: builds the whole demonstration medium from the sources in medium/: the
// installation archive (the message catalogue first, then the stand-in program files), the four
// documents as PDF files and the example backup set TMR00000 written by the backup engine.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/constants.h"
#include "tools/command.h"
#include "tools/host_files.h"
#include "tools/demo_data.h"
#include "tools/pdf_document.h"
#include "runtime/text.h"

namespace fs = std::filesystem;

namespace {

int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run_command(static_cast<int>(args.size()), argv.data());
}

// Each documents/NAME.txt becomes NAME.pdf: the first line is the title, the rest the text.
bool write_documents(const fs::path& src, const fs::path& out) {
  int count = 0;
  for (const auto& e : fs::directory_iterator(src / "documents")) {
    if (e.path().extension() != ".txt") continue;
    std::string text;
    if (!read_host_file(e.path(), text)) return false;
    std::istringstream lines(text);
    std::string title, line;
    std::getline(lines, title);
    std::vector<std::string> body;
    while (std::getline(lines, line)) body.push_back(cp1252(line));
    fs::path target = out / e.path().filename().replace_extension(".pdf");
    if (!write_host_file(target, make_pdf(cp1252(title), body))) return false;
    ++count;
  }
  return count == 4;
}

// The archive's manifest: the compiled catalogue first, then medium/program/manifest.txt.
bool write_manifest(const fs::path& src, const fs::path& staging) {
  std::string program;
  if (!read_host_file(src / "program" / "manifest.txt", program)) return false;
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

bool write_demo_data(const fs::path& tmr) {
  fs::create_directories(tmr);
  for (const auto& [name, bytes] : make_demo_data())
    if (!write_host_file(tmr / name, bytes)) return false;
  return true;
}

int demo(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: telmor-medium demo OUTDIR [MEDIUM_SOURCES]\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path src = fs::absolute(argc == 3 ? argv[2] : TELMOR_MEDIUM_SOURCES);
  const fs::path staging = out.string() + ".staging";
  std::error_code ec;
  fs::remove_all(staging, ec);
  fs::remove_all(out, ec);
  fs::create_directories(out);
  fs::create_directories(staging);

  auto step = [&](bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "demo: %s failed\n", what);
    return ok;
  };
  bool ok = step(run({"catalogue", (src / "catalogue.txt").string(), (staging / "text.txt").string()}) == 0,
                 "compiling the catalogue") &&
            step(write_manifest(src, staging), "writing the archive manifest") &&
            step(run({"pack", (staging / "manifest.txt").string(), out.string()}) == 0, "packing the archive") &&
            step(write_documents(src, out), "writing the documents") &&
            step(write_demo_data(staging / "data" / "WTELMORD" / "TMR"), "writing the demonstration data") &&
            step(run({"backup", (staging / "data").string(), out.string(), "0"}) == 0,
                 "writing the example backup set");
  fs::remove_all(staging, ec);
  return ok ? 0 : 1;
}

int demo_data(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: telmor-medium demo-data DIR\n");
    return 2;
  }
  return write_demo_data(argv[1]) ? 0 : 1;
}

const CommandRegistrar demo_command("demo", "demo OUTDIR [MEDIUM_SOURCES]", demo);
const CommandRegistrar demo_data_command("demo-data", "demo-data DIR   (the demonstration data files)",
                                         demo_data);

}  // namespace
