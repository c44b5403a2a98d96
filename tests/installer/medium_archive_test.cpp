// telmor-medium pack and list against the setup's own extraction.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "installer/extraction.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/run_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace fs = std::filesystem;

namespace {

// The tests run the built program itself, so it has to be built before them.
const std::string tool_path = std::string(TELMOR_BUILD_DIR) + "/telmor-medium";

struct ToolRun {
  int status;
  std::string output;
};

// Error output is merged into the normal output, so that a refusal's message can be searched for.
// Status -1 means that the tool could not be started or did not exit by itself, and so matches no
// status the tests expect.
ToolRun run_tool(const std::string& args) {
  ToolRun r{-1, {}};
  FILE* p = popen((tool_path + " " + args + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.output += buf;
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  // The unnamed stream closes at the end of the statement, so the bytes are written out before the
  // tool reads the file.
  std::ofstream(p, std::ios::binary) << bytes;
}

class MediumArchive : public testing::Test {
 protected:
  TempDrives drives{"CDE"};
  ScopedScriptedUi scripted;
  fs::path work;

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported
    // once by its path.
    ASSERT_TRUE(fs::exists(tool_path)) << tool_path << " is not built";
    work = fs::path(drives.root()) / "work";
    fs::create_directories(work);
    write_file(work / "src/text.txt",
               encode_catalogue({{'E', 1, "e"}, {'F', 1, "f"}, {'H', 1, "h"}, {'I', 32, "i"},
                                 {'K', 1, "k"}, {'T', 9610, "t"}, {'U', 2300, "u"}}));
  }

  // Returns the manifest text and also writes the sources it names. The catalogue comes first,
  // then file i with i * 9000 bytes of one letter: F0 is empty, F1 holds 9000 times "b", F3 27000
  // times "d".
  std::string manifest(int extra_files, const std::string& extra_name = "\\WTELMORD\\F") {
    std::string m = "# demo\n\\WTELMORD\\TDB\\text.txt\tsrc/text.txt\n";
    for (int i = 0; i < extra_files; ++i)
      m += extra_name + std::to_string(i) + "\tsrc/f" + std::to_string(i) + "\n";
    for (int i = 0; i < extra_files; ++i)
      write_file(work / ("src/f" + std::to_string(i)), std::string(i * 9000, char('a' + i % 26)));
    return m;
  }
};

TEST_F(MediumArchive, PackedArchiveExtractsToTheSameFiles) {
  write_file(work / "m.txt", manifest(4));
  const ToolRun packed = run_tool("pack " + (work / "m.txt").string() + " " + drives.host('E'));
  ASSERT_EQ(packed.status, 0) << packed.output;
  EXPECT_EQ(fs::file_size(drives.host('E', "d_tmrD.000")), 1891u);

  const ToolRun listed = run_tool("list " + drives.host('E'));
  EXPECT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("\\WTELMORD\\F3"), std::string::npos) << listed.output;
  // The size of F3, three times 9000.
  EXPECT_NE(listed.output.find("27000 bytes"), std::string::npos) << listed.output;

  // extract_archive is called here without the rest of the run, so the test itself provides the
  // folder, the free space and the current drive. The names in the archive carry no drive letter;
  // the files are expected on D, the current one.
  drives.mkdir('D', "WTELMORD/TDB");
  platform::set_free_space_override('D', 500000000);
  ASSERT_EQ(platform::set_current_dir("D:\\"), 0);
  rs().source_dir = "E:\\\\";
  extract_archive();
  EXPECT_EQ(rs().run_ok, 1);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(drives.read('D', "WTELMORD/F" + std::to_string(i)),
              std::string(i * 9000, char('a' + i % 26)));
}

TEST_F(MediumArchive, PackRefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    std::string manifest;
    const char* says;
  };
  // manifest() appends the digit 0: 60 characters given make a name of 61.
  const std::string name_60 = "\\WTELMORD\\" + std::string(50, 'N');
  // With the catalogue, 30 extra files make 31. The manifest calls write their sources while this
  // table is built, so those cases are not refused for a missing source.
  const Case cases[] = {
      {"31 files", manifest(30), "at most 30"},
      {"name of 61 characters", manifest(1, name_60), "at most 60"},
      {"outside the install folder", manifest(1, "\\WINDOWS\\x"), "outside"},
      {"climbing out", manifest(1, "\\WTELMORD\\..\\x"), "outside"},
      {"catalogue not first", "\\WTELMORD\\a\tsrc/text.txt\n", "first file"},
      {"missing source", "\\WTELMORD\\TDB\\text.txt\tsrc/none\n", "cannot read"},
      {"no tab", "\\WTELMORD\\TDB\\text.txt src/text.txt\n", "TARGET<tab>SOURCE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = work / "out";
    // Clears the output of the case before, so that the checks below see only what this case
    // wrote.
    fs::remove_all(out);
    write_file(work / "m.txt", c.manifest);
    const ToolRun r = run_tool("pack " + (work / "m.txt").string() + " " + out.string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // A refusal must leave neither half of an archive behind.
    EXPECT_FALSE(fs::exists(out / "d_tmrD.000"));
    EXPECT_FALSE(fs::exists(out / "d_tmrD.dat"));
  }
}

TEST_F(MediumArchive, ListNamesTheDamage) {
  write_file(work / "m.txt", manifest(2));
  ASSERT_EQ(run_tool("pack " + (work / "m.txt").string() + " " + (work / "out").string()).status, 0);
  // The entries are the catalogue, the empty F0 and F1 with 9000 bytes. The last byte of the
  // stream belongs to F1, so the damage must be reported for entry 3, whose data fill a single
  // chunk.
  fs::resize_file(work / "out/d_tmrD.dat", fs::file_size(work / "out/d_tmrD.dat") - 1);
  const ToolRun r = run_tool("list " + (work / "out").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("damaged: entry 3: data stream ends inside chunk 1 of 1"),
            std::string::npos)
      << r.output;
}

}  // namespace
