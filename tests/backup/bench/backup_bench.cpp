// Backup and restore of a data folder of about 105 MB through the real engines, one progress
// call per record as in the program. `backup_bench --write-data DIR` only writes the data folder
// (DIR/WTELMORD/TMR), so that compare_cp_tar.sh can time cp and tar on the very same files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "platform/system.h"
#include "runtime/bytes.h"
#include "runtime/constants.h"
#include "runtime/run_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace {

// Records per file: about 105 MB in all, the large files dominating as in real data.
const std::pair<const char*, int> record_counts[] = {
    {"STAMM.DAT", 1000}, {"TEICH.DAT", 2000}, {"HALLE.DAT", 5000}, {"BRUT.DAT", 1000},
    {"FUTTER.DAT", 4000}, {"KALK.DAT", 5000}, {"PP.DAT", 8000}, {"ERRTEXT.DAT", 1000}};

int64_t write_data(const std::filesystem::path& tmr) {
  std::filesystem::create_directories(tmr);
  std::mt19937 gen(42);
  int64_t total = 0;
  for (const auto& [name, count] : record_counts) {
    uint16_t size = 0;
    for (const auto& e : data_file_table)
      if (e.file_name == name) size = e.record_size;
    std::ofstream out(tmr / name, std::ios::binary);
    std::string record(size, '\0');
    for (int i = 0; i < count; ++i) {
      // Filled records with zero tails of varying length, as fixed-size records usually are.
      const std::size_t used = size / 4 + gen() % (size - size / 4);
      std::fill(record.begin(), record.end(), '\0');
      for (std::size_t j = 0; j < used; ++j) record[j] = static_cast<char>(gen() % 7 ? gen() : 0);
      out.write(record.data(), size);
    }
    total += static_cast<int64_t>(size) * count;
  }
  return total;
}

// Answers every window with OK and keeps no record of the progress calls.
class BenchUi : public ScriptedUi {
 public:
  WindowResult show_info_window(const InfoWindow&) override { return WindowResult::ok; }
  void show_progress(int percent, const std::string&) override {
    last_percent = percent;
    ++pumps;
  }
  int last_percent = 0;
};

struct Fixture {
  TempDrives drives{"CD"};
  BenchUi ui;
  int64_t bytes = 0;
  Fixture() {
    bytes = write_data(drives.host('C', "WTELMORD/TMR"));
    ui.install();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

constexpr double final_pause_seconds = 1.0;  // the backup window's pause before 100 %

// Times one engine run; the fixed one-second pause of the final progress call is reported
// apart, so the throughput is the engine's own.
template <typename Run>
void time_engine(benchmark::State& state, Run run) {
  Fixture& f = fixture();
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rs().run_ok != 1) state.SkipWithError("the engine failed");
    wall += s;
    state.SetIterationTime(s - final_pause_seconds);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
  state.counters["wall_s_per_run"] = wall / static_cast<double>(state.iterations());
  state.counters["progress_calls"] = static_cast<double>(backup_state().progress_count);
}

void BM_Backup(benchmark::State& state) {
  Fixture& f = fixture();
  time_engine(state, [&] {
    f.drives.write('C', "WTELMORD/ss.dat", std::string(24, '\0'));
    reset_run();
    rs().data_drive = "C:";
    run_backup_window(0, true, false, 'D');
  });
}

void BM_Restore(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.drives.exists('D', "WSICH-TELMORD/TMR00001.001")) {
    f.drives.write('C', "WTELMORD/ss.dat", std::string(24, '\0'));
    reset_run();
    rs().data_drive = "C:";
    run_backup_window(0, true, false, 'D');
  }
  time_engine(state, [&] {
    reset_run();
    rs().data_drive = "C:";
    rs().restore_unattended = 1;
    run_backup_window(0, false, false, 'D');
  });
}

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-data") == 0) {
    const int64_t bytes = write_data(std::filesystem::path(argv[2]) / "WTELMORD" / "TMR");
    std::printf("%lld\n", static_cast<long long>(bytes));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
