// Named locks, the tick counter, tones and process control.
#include "platform/system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#ifdef TELMOR_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/drives.h"
#include "platform/private_folders.h"

namespace platform {

std::string named_lock_folder() {
  const char* dir = std::getenv("TELMOR_LOCK_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  // The home from the password database is the same for every run of the user, whatever the
  // environment says, and no other user can make entries in it first.
  const std::string home = user_home();
  struct stat st;
  if (!home.empty() && stat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
    return (home == "/" ? "" : home) + "/.local/state/telmor/locks";
  // Without a home of its own: the user's runtime folder, when the system made it for this user.
  const std::string run = "/run/user/" + std::to_string(geteuid());
  if (lstat(run.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & 077) == 0)
    return run + "/telmor-locks";
  return {};
}

namespace {

// The lock folder, made 0700 with its missing parents; false when it is not a folder of this
// user's alone (a folder others may write lets them put a link or a folder of their own in the
// lock's place).
bool private_folder(const std::string& path) {
  if (!make_private_folders(path)) return false;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A lock name as a file name: letters, digits, dot, dash and underscore only.
std::string lock_file_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_';
    out += ok ? c : '_';
  }
  return out + ".lock";
}

SystemState state;

uint32_t raw_ticks() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

void run_handlers() {
  std::vector<void (*)()> list;
  list.swap(state.handlers);
  for (auto h : list) h();
}

#ifdef TELMOR_HAVE_ALSA
void silent_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

bool alsa_tone(int frequency, int duration) {
  snd_lib_error_set_handler(silent_alsa_errors);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
  snd_pcm_nonblock(pcm, 0);
  const unsigned rate = 22050;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1,
                         100000) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  std::vector<int16_t> wave(static_cast<std::size_t>(rate) * duration / 1000);
  for (std::size_t i = 0; i < wave.size(); ++i)
    wave[i] = static_cast<int16_t>(6000 * std::sin(2 * 3.14159265358979 * frequency * i / rate));
  snd_pcm_writei(pcm, wave.data(), wave.size());
  snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  return true;
}
#endif

}  // namespace

NamedLock create_named_lock(const std::string& name) {
  const std::string dir = named_lock_folder();
  if (!private_folder(dir)) return NamedLock::unavailable;
  int fd = ::open((dir + "/" + lock_file_name(name)).c_str(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return NamedLock::unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? NamedLock::held_elsewhere : NamedLock::unavailable;
  }
  return NamedLock::taken;  // the descriptor stays open: the lock lives as long as the process
}

SystemState& system_state() { return state; }

void reset_system_state() {
  std::function<void(int, bool)> hook = std::move(state.exit_hook);
  state = SystemState{};
  state.exit_hook = std::move(hook);
}

uint32_t tick_count() {
  return state.ticks_held ? state.held_ticks : raw_ticks() + state.tick_offset;
}

void set_tick_count(uint32_t value) {
  state.tick_offset = value - raw_ticks();
  state.held_ticks = value;
}

void hold_tick_count(bool held) {
  set_tick_count(tick_count());
  state.ticks_held = held;
}

void sleep_ms(int32_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void play_tone(int frequency_hz, int duration_ms) {
  if (state.tone_sink != nullptr) {
    state.tone_sink->emplace_back(frequency_hz, duration_ms);
    return;
  }
#ifdef TELMOR_HAVE_ALSA
  if (alsa_tone(frequency_hz, duration_ms)) return;
#endif
  std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
}

void record_tones(std::vector<std::pair<int, int>>* sink) { state.tone_sink = sink; }

void ignore_broken_pipes() { signal(SIGPIPE, SIG_IGN); }

void register_termination_handler(void (*handler)()) {
  static bool installed = false;
  if (!installed) {
    std::atexit(run_handlers);
    installed = true;
  }
  state.handlers.push_back(handler);
}

void clear_termination_handlers() { state.handlers.clear(); }

void end_immediately(int status) {
  if (state.exit_hook) state.exit_hook(status, false);
  std::_Exit(status);
}

void stop_program(int status) {
  if (state.exit_hook) {
    run_handlers();
    state.exit_hook(status, true);
  }
  std::exit(status);
}

void set_exit_hook(std::function<void(int status, bool handlers_run)> hook) {
  state.exit_hook = std::move(hook);
}

}  // namespace platform
