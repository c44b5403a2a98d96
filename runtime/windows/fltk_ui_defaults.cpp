// Fallbacks for FltkUi members whose window is not built yet. They are weak: the definition in
// the owning subsystem's windows/ folder replaces each one at link time.
#include <FL/fl_ask.H>

#include "runtime/windows/fltk_ui.h"

// Lets the program link and run without some of its windows. Fallbacks that stand for a window to
// read or answer mostly name it in an alert and, where a result is due, return a fixed one; the
// others quietly do nothing or return an empty text. The two that take a work function still run
// it, so the job itself is never dropped.
#define TELMOR_WEAK __attribute__((weak))

namespace {
// fl_message_title holds only for the next common dialog, so it is set before each alert.
void missing(const char* what) {
  fl_message_title(fltk_ui::application_title);
  fl_alert("%s is not available in this build.", what);
}
}  // namespace

TELMOR_WEAK WindowResult FltkUi::show_info_window(const InfoWindow&) { missing("Tinfofrm"); return WindowResult::ok; }
// Cancel, so that a question nobody saw never counts as a yes.
TELMOR_WEAK WindowResult FltkUi::show_question_window(const QuestionWindow&) { missing("Tfragefrm"); return WindowResult::cancel; }
TELMOR_WEAK void FltkUi::show_help_window(const HelpWindow&) { missing("Thilfefrm"); }
TELMOR_WEAK void FltkUi::show_closing_screen(const ClosingScreen&) {}
TELMOR_WEAK std::string FltkUi::setup_letter() { return {}; }
TELMOR_WEAK void FltkUi::set_setup_letter(const std::string&) {}
TELMOR_WEAK void FltkUi::focus_setup_letter() {}
TELMOR_WEAK void FltkUi::hide_setup_prompt() {}
TELMOR_WEAK void FltkUi::disable_setup_buttons() {}
TELMOR_WEAK std::string FltkUi::setup_caption() { return {}; }
TELMOR_WEAK int FltkUi::show_drive_choice(const DriveChoiceWindow&) { missing("Tsetupzeiglwsfrm"); return 0; }
TELMOR_WEAK void FltkUi::show_drive_entry(const DriveEntryWindow&) { missing("Tdatensicherlwfrm"); }
TELMOR_WEAK void FltkUi::run_backup_window(const BackupWindow&, const std::function<void()>& work) { work(); }
TELMOR_WEAK void FltkUi::show_progress(int, const std::string&) {}
TELMOR_WEAK void FltkUi::run_conversion_window(const std::function<void()>& work) { work(); }
