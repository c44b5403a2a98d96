// The conversion run on real data files in a temporary drive: each data version, the pp.dat rule,
// damaged files, and a failure at every single file operation followed by a clean second run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "conversion/umsetzrout.h"
#include "platform/fault.h"
#include "platform/io_result.h"
#include "platform/system.h"
#include "runtime/run_state.h"
#include "runtime/utilities.h"
#include "tests/support/fault_loop.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace {

namespace fs = std::filesystem;

const std::string tmr = "WTELMORD/TMR/";

// The yearly files as the file format fixes them (independent of the code's tables).
struct Yearly {
  const char* name;
  std::size_t record_size;
  std::size_t entries;
  std::size_t entry_size;
};
const Yearly yearly[] = {
    {"teich.dat", 19052, 150, 127}, {"halle.dat", 4042, 40, 101}, {"brut.dat", 1682, 20, 84},
    {"futter.dat", 4902, 50, 98},   {"kalk.dat", 2942, 30, 98},
};
const char* const all_files[] = {"stamm.dat", "pp.dat", "teich.dat", "halle.dat",
                                 "brut.dat",  "futter.dat", "kalk.dat"};

std::string pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + 7) & 0xFF);
  return s;
}

void put_text_bytes(std::string& rec, std::size_t at, std::string_view text) {
  rec[at] = static_cast<char>(text.size());
  rec.replace(at + 1, text.size(), text);
}

std::string empty_year(const Yearly& y, uint16_t year) {
  std::string r(y.record_size, '\0');
  r[0] = static_cast<char>(year & 0xFF);
  r[1] = static_cast<char>(year >> 8);
  if (std::string_view(y.name) == "teich.dat")
    for (std::size_t i = 1; i <= y.entries; ++i) put_text_bytes(r, 2 + (i - 1) * y.entry_size, std::to_string(i));
  return r;
}

// What the data files hold before a run.
struct Input {
  std::string version = "1.1";
  std::string pp_leading = "\x08        ";  // length byte and characters of the leading text
  std::map<std::string, std::size_t> records = {
      {"teich.dat", 32}, {"halle.dat", 30}, {"brut.dat", 19}, {"futter.dat", 5}, {"kalk.dat", 0}};
};

std::map<std::string, std::string> build_files(const Input& in) {
  std::map<std::string, std::string> files;
  std::string master = pattern(2 * 608, 1);
  master[134] = static_cast<char>(in.version.size());
  master.replace(135, in.version.size(), in.version);
  master[140] = 0;  // tones off
  master[208] = 0;  // note switch off
  files["stamm.dat"] = master;

  std::string pp = pattern(2 * 1198, 2);
  pp.replace(0, in.pp_leading.size(), in.pp_leading);
  files["pp.dat"] = pp;

  unsigned seed = 3;
  for (const auto& y : yearly) {
    std::size_t n = in.records.at(y.name);
    std::string f = pattern(n * y.record_size, seed++);
    for (std::size_t k = 0; k < n; ++k) {
      f[k * y.record_size] = static_cast<char>((2013 + k) & 0xFF);
      f[k * y.record_size + 1] = static_cast<char>((2013 + k) >> 8);
    }
    files[y.name] = f;
  }
  return files;
}

// The files after a complete conversion from `version`.
std::map<std::string, std::string> converted(std::map<std::string, std::string> files,
                                             const std::string& version) {
  files["stamm.dat"].replace(134, 5, std::string("\x04" "2.01", 5));
  if (version == "2.0") return files;
  files["stamm.dat"][208] = 1;
  if (version == "1.1") {
    std::string& pp = files["pp.dat"];
    if (pp.compare(0, 9, "\x08        ") == 0) pp.replace(0, 2, "\x01\x01");
    pp[9] = 0;
    pp[10] = 0;
  }
  for (const auto& y : yearly) {
    std::string& f = files[y.name];
    if (f.size() < 30 * y.record_size) f.resize(30 * y.record_size, '\0');
    for (uint16_t k = 19; k <= 29; ++k) f.replace(k * y.record_size, y.record_size, empty_year(y, 2013 + k));
  }
  return files;
}

struct FileState {
  std::string bytes;
  fs::file_time_type mtime;
  bool operator==(const FileState&) const = default;
};

// A temporary drive C holding the data folder, the run state ready for a conversion.
class Conversion : public ::testing::Test {
 protected:
  TempDrives drives{"C"};
  ScopedScriptedUi scripted;
  std::vector<std::pair<int, int>> tones;

  void SetUp() override { prepare(); }

  void prepare() {
    rs().cleanup_procedure = empty_procedure;
    platform::record_tones(&tones);
  }

  void install(const std::map<std::string, std::string>& files) {
    // An old modification time shows afterwards whether a file was written at all.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    for (const auto& [name, bytes] : files) {
      drives.write('C', tmr + name, bytes);
      fs::last_write_time(drives.host('C', tmr + name), old);
    }
  }

  std::map<std::string, FileState> snapshot() const {
    std::map<std::string, FileState> s;
    for (const char* name : all_files) {
      if (!drives.exists('C', tmr + name)) continue;
      s[name] = {drives.read('C', tmr + name), fs::last_write_time(drives.host('C', tmr + name))};
    }
    return s;
  }

  std::string file(const std::string& name) const { return drives.read('C', tmr + name); }

  // Runs the conversion window; returns the exit status of a program stop, or -1.
  int convert() {
    return exit_status_of(run_conversion);
  }
};

// ---- Each data version on real files ----

enum class Change { none, version_mark, yearly_files, everything };

struct VersionCase {
  const char* version;
  uint8_t run_ok;
  const char* message;  // part of the message box text; nullptr: no message
  Change change;
};

const VersionCase version_cases[] = {
    {"2.01", 1, nullptr, Change::none},
    {"1.0", 0, "UPDATE auf Version 1.1 fehlt, bitte zuerst einspielen", Change::none},
    {"", 0, "UPDATE auf Version 1.1 fehlt, bitte zuerst einspielen", Change::none},
    {"1", 0, "UPDATE auf Version 1.1 fehlt, bitte zuerst einspielen", Change::none},
    {"2.0", 1, nullptr, Change::version_mark},
    {"1.3", 1, nullptr, Change::yearly_files},
    {"1.2", 1, nullptr, Change::yearly_files},
    {"1.1", 1, nullptr, Change::everything},
    {"2.02", 0, "\"2.02\"", Change::none},
    {"1.5", 0, "\"1.5\"", Change::none},
    {"1.10", 0, "\"1.10\"", Change::none},
};

TEST_F(Conversion, EachDataVersion) {
  for (const auto& c : version_cases) {
    SCOPED_TRACE(std::string("data_version \"") + c.version + "\"");
    Input in;
    in.version = c.version;
    const auto files = build_files(in);
    install(files);
    const auto before = snapshot();
    scripted.ui.events.clear();
    rs().run_ok = 7;

    ASSERT_EQ(convert(), -1) << "the program stopped";
    EXPECT_EQ(rs().run_ok, c.run_ok);
    EXPECT_EQ(platform::peek_io_result(), 0);
    const auto boxes = scripted.ui.of_kind("message_box");
    if (c.message == nullptr) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
    }
    ASSERT_EQ(scripted.ui.of_kind("conversion_window_closed").size(), 1u);

    const auto after = snapshot();
    const auto expected = c.change == Change::none ? files : converted(files, c.version);
    for (const char* name : all_files) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(after.at(name).bytes == expected.at(name)) << "bytes differ";
      const bool written = c.change == Change::everything ||
                           (c.change == Change::yearly_files && std::string_view(name) != "pp.dat") ||
                           (c.change == Change::version_mark && std::string_view(name) == "stamm.dat");
      if (!written) {
        EXPECT_TRUE(after.at(name).mtime == before.at(name).mtime) << "file was written";
      }
    }
    // The run's copy of the master record is what the file now holds.
    EXPECT_EQ(std::string(rs().master_rec.begin(), rs().master_rec.end()), expected.at("stamm.dat").substr(0, 608));
  }
}

// ---- pp.dat in a "1.1" conversion ----

struct PpCase {
  const char* name;
  std::string leading;   // as in the file: length byte, characters
  std::string expected;  // bytes 0 .. 10 afterwards
};

TEST_F(Conversion, PpLeadingTextOfVersion11) {
  const std::string tail = pattern(2 * 1198, 2);  // what lies behind a shorter text
  const PpCase cases[] = {
      {"eight blanks", std::string("\x08        "),
       std::string("\x01\x01       ", 9) + std::string(2, '\0')},
      {"abc", std::string("\x03" "abc"), std::string("\x03" "abc") + tail.substr(4, 5) + std::string(2, '\0')},
      {"seven blanks", std::string("\x07       "),
       std::string("\x07       ") + tail.substr(8, 1) + std::string(2, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Input in;
    in.pp_leading = c.leading;
    install(build_files(in));
    ASSERT_EQ(convert(), -1);
    const std::string pp = file("pp.dat");
    ASSERT_EQ(pp.size(), 2u * 1198);
    EXPECT_EQ(pp.substr(0, 11), c.expected);
    EXPECT_EQ(pp.substr(11), tail.substr(11)) << "opaque bytes or record 1 changed";
  }
}

// ---- Damaged or missing files, and a failure left pending before the run ----

struct DamageCase {
  const char* name;
  void (*damage)(const TempDrives&);
  int32_t step;
  std::vector<const char*> written;  // files that may have changed before the stop
};

const DamageCase damage_cases[] = {
    {"stamm.dat missing", [](const TempDrives& d) { fs::remove(d.host('C', tmr + "stamm.dat")); }, 1, {}},
    {"failure pending from the caller", [](const TempDrives&) { platform::fail_io(platform::read_past_end); }, 1, {}},
    {"stamm.dat shorter than a record", [](const TempDrives& d) { d.write('C', tmr + "stamm.dat", pattern(300, 1)); }, 2, {}},
    {"pp.dat missing", [](const TempDrives& d) { fs::remove(d.host('C', tmr + "pp.dat")); }, 9903, {}},
    {"pp.dat shorter than a record", [](const TempDrives& d) { d.write('C', tmr + "pp.dat", pattern(500, 2)); }, 9903, {}},
    {"halle.dat missing", [](const TempDrives& d) { fs::remove(d.host('C', tmr + "halle.dat")); }, 4, {"pp.dat", "teich.dat"}},
    {"kalk.dat missing", [](const TempDrives& d) { fs::remove(d.host('C', tmr + "kalk.dat")); }, 7,
     {"pp.dat", "teich.dat", "halle.dat", "brut.dat", "futter.dat"}},
};

TEST_F(Conversion, DamagedFilesStopAtTheirStepAndKeepTheVersion) {
  for (const auto& c : damage_cases) {
    SCOPED_TRACE(c.name);
    install(build_files(Input{}));
    platform::clear_io_result();
    c.damage(drives);
    const auto before = snapshot();
    scripted.ui.events.clear();
    scripted.ui.answer("info");

    ASSERT_EQ(convert(), 2) << "no fatal stop";
    EXPECT_EQ(get_error_kind(rs().master_rec), 2);
    EXPECT_EQ(get_error_step(rs().master_rec), c.step);
    EXPECT_NE(get_error_io_code(rs().master_rec), 0);
    ASSERT_EQ(scripted.ui.of_kind("info").size(), 1u);
    EXPECT_NE(scripted.ui.of_kind("info")[0].text.find(num_to_str(c.step, 4) + ":"), std::string::npos);

    const auto after = snapshot();
    for (const auto& [name, state] : before) {
      bool may_change = false;
      for (const char* w : c.written) may_change |= name == w;
      if (!may_change) {
        EXPECT_TRUE(after.at(name) == state) << name << " was written";
      }
    }
    if (after.count("stamm.dat") && after.at("stamm.dat").bytes.size() >= 608) {
      EXPECT_EQ(after.at("stamm.dat").bytes.substr(134, 4), std::string("\x03" "1.1"));
    }
  }
}

// ---- A failure at every file operation, then an undisturbed run ----

// The steps that catch a failure, in the order of a "1.1" run's phases: open stamm.dat, read the
// master record, pp.dat read and written, each yearly file written (caught at the next one's
// opening), stamm.dat positioned and its master record written. A failing last closing leaves its
// code pending for the caller instead (0).
const int32_t phase_steps[] = {1, 2, 9903, 9904, 3, 4, 5, 6, 7, 49, 50, 0};

int phase_of(int32_t step) {
  const auto at = std::find(std::begin(phase_steps), std::end(phase_steps), step);
  return at == std::end(phase_steps) ? -1 : static_cast<int>(at - std::begin(phase_steps));
}

TEST_F(Conversion, EveryOperationFailsThenASecondRunCompletes) {
  Input in;
  in.records = {{"teich.dat", 31}, {"halle.dat", 30}, {"brut.dat", 19}, {"futter.dat", 3}, {"kalk.dat", 22}};
  const auto files = build_files(in);
  const auto reference = converted(files, "1.1");

  std::set<int32_t> met;
  int last_phase = 0;
  FaultLoop loop;
  loop.code = platform::not_ready;
  loop.stop = FaultStop::first_run_without_fault;
  loop.prepare = [&] {
    install(files);
    reset_everything();
    prepare();
    scripted.ui.events.clear();
    scripted.ui.answers.clear();
    scripted.ui.answer("info");
  };
  loop.job = [] { run_conversion(); };
  loop.check = [&](const FaultRun& run) {
    if (run.n == 1) last_phase = 0;
    if (!run.hit()) {
      // No fault met: one uninterrupted conversion.
      EXPECT_FALSE(run.stopped);
      EXPECT_EQ(rs().run_ok, 1);
      for (const char* name : all_files) EXPECT_TRUE(file(name) == reference.at(name)) << name;
      return;
    }
    int32_t step = 0;
    if (run.stopped) {
      ASSERT_EQ(run.exit_status, 2);
      step = get_error_step(rs().master_rec);
      ASSERT_NE(step, 0);
      // A failed opening of pp.dat is followed by reads on a closed file, whose code replaces it.
      const uint16_t code = get_error_io_code(rs().master_rec);
      EXPECT_TRUE(code == platform::not_ready || code == platform::not_open) << code;
      EXPECT_EQ(file("stamm.dat").substr(134, 4), std::string("\x03" "1.1")) << "version mark written";
    } else {
      EXPECT_EQ(platform::peek_io_result(), platform::not_ready);
    }
    const int phase = phase_of(step);
    ASSERT_GE(phase, 0) << "caught at step " << step;
    EXPECT_GE(phase, last_phase) << "step " << step << " after step " << phase_steps[last_phase];
    last_phase = phase;
    met.insert(step);

    // Second run without faults: the same files as one uninterrupted conversion.
    platform::reset_faults();
    platform::clear_io_result();
    scripted.ui.answers.clear();
    ASSERT_EQ(convert(), -1);
    EXPECT_EQ(rs().run_ok, 1);
    for (const char* name : all_files) EXPECT_TRUE(file(name) == reference.at(name)) << name;
  };
  fault_loop(loop);
  EXPECT_EQ(met, std::set<int32_t>(std::begin(phase_steps), std::end(phase_steps)));
}

}  // namespace
