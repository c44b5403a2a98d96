// Every seed and every fuzz finding runs again through its target in each normal test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fuzz/targets.h"

namespace fs = std::filesystem;

namespace {

struct BrokenRule : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_broken_rule(const std::string& what) { throw BrokenRule(what); }

struct Target {
  const char* name;
  int (*run)(const uint8_t*, std::size_t);
};

const Target targets[] = {
    {"fuzz_extract", fuzz_extract},       {"fuzz_catalogue", fuzz_catalogue},
    {"fuzz_restore", fuzz_restore},       {"fuzz_sequence", fuzz_sequence},
    {"fuzz_conversion", fuzz_conversion},
};

// The inputs in tests/fuzz/<kind>/<target>; names beginning with "." keep a folder in git. A
// missing folder fails the test: a renamed target would otherwise replay nothing and pass.
std::vector<fs::path> inputs_of(const std::string& target, const char* kind) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(TELMOR_SOURCE_DIR) / "tests/fuzz" / kind / target;
  if (!fs::is_directory(dir)) {
    ADD_FAILURE() << "no folder " << dir;
    return files;
  }
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Replay : public testing::TestWithParam<Target> {
 protected:
  void SetUp() override { set_fuzz_failure_hook(throw_broken_rule); }
  void TearDown() override { set_fuzz_failure_hook(nullptr); }

  // Returns how many inputs ran to a whole success.
  int replay(const char* kind) {
    int whole = 0;
    for (const auto& file : inputs_of(GetParam().name, kind)) {
      const std::string bytes = read_bytes(file);
      try {
        GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      } catch (const BrokenRule& e) {
        ADD_FAILURE() << file.filename() << ": " << e.what();
      }
      whole += fuzz_last_input_whole() ? 1 : 0;
    }
    return whole;
  }
};

TEST_P(Replay, SeedsKeepEveryRule) {
  ASSERT_FALSE(inputs_of(GetParam().name, "corpus").empty()) << "no seeds for " << GetParam().name;
  // Seeds that all fail early would leave the deep paths unfuzzed.
  EXPECT_GT(replay("corpus"), 0) << "no seed of " << GetParam().name << " runs to success";
}

TEST_P(Replay, FindingsStayMended) { replay("regressions"); }

INSTANTIATE_TEST_SUITE_P(Targets, Replay, testing::ValuesIn(targets),
                         [](const testing::TestParamInfo<Target>& i) { return std::string(i.param.name); });

}  // namespace
