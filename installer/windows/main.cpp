// telmor-setup: the program entry. Drive table, user interface, instance guard, setup window.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "installer/setup_start.h"
#include "installer/windows/setupunit.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/system.h"
#include "runtime/text.h"
#include "runtime/windows/fltk_ui.h"

namespace {

// With TELMOR_ECHO_MESSAGES set, plain message boxes are also written to stderr, so that tests
// driving the real program can read them.
class SetupUi : public FltkUi {
 public:
  void message_box(const std::string& text) override {
    if (std::getenv("TELMOR_ECHO_MESSAGES") != nullptr) {
      std::fprintf(stderr, "message_box: %s\n", to_utf8(text).c_str());
      std::fflush(stderr);
    }
    FltkUi::message_box(text);
  }
};

// For tests driving the real program: TELMOR_FREE_SPACE="D=9999999,E=0" fixes the free space
// that drives report, as a nearly full disk would.
void apply_free_space_overrides() {
  const char* spec = std::getenv("TELMOR_FREE_SPACE");
  if (spec == nullptr) return;
  std::string s = spec;
  for (std::size_t pos = 0; pos < s.size();) {
    std::size_t end = s.find(',', pos);
    if (end == std::string::npos) end = s.size();
    const std::string item = s.substr(pos, end - pos);
    if (item.size() > 2 && item[1] == '=') platform::set_free_space_override(item[0], std::atoll(item.c_str() + 2));
    pos = end + 1;
  }
}

}  // namespace

int main() {
  static SetupUi fltk;
  const std::string drive_error = platform::init_drives();
  if (!drive_error.empty()) {
    fltk.message_box(cp1252(drive_error));
    return 1;
  }
  set_ui(&fltk);
  apply_free_space_overrides();
  acquire_instance_guard();
  // The application title: the program's name in the task bar and on plain message boxes.
  Fl_Window::default_xclass(fltk_ui::application_title);

  Tsetupfrm* form = new Tsetupfrm;
  form->show();
  return Fl::run();
}
