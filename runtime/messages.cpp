// The information, error, question and help windows and the signal tones. Everything a window
// shows is worked out here; the Ui only builds and shows it.
#include "runtime/messages.h"

#include "platform/system.h"
#include "runtime/catalogue.h"
#include "runtime/master_record.h"
#include "runtime/message_numbers.h"
#include "runtime/run_state.h"
#include "runtime/ui.h"

namespace {

std::string number_caption(uint16_t caption_text, uint16_t number) {
  return plain_text(caption_text) + "  (" + std::to_string(number) + ")";
}

std::string button_caption(uint16_t text) { return "&" + plain_text(text); }

// Cancel alone gives 27; a window that comes back as closed counts as confirmed.
void set_exit_key_from(WindowResult r) { rs().exit_key = r == WindowResult::cancel ? 27 : 13; }

}  // namespace

// The setting is read from master_rec at each call, so a zeroed record keeps unforced tones
// silent.
void tone_if_enabled(int frequency, int duration_ms, bool force) {
  if (get_tones_on(rs().master_rec) != 0 || force) platform::play_tone(frequency, duration_ms);
}

void signal_tone(bool kind) {
  if (kind) {
    tone_if_enabled(300, 100, false);
  } else {
    // Five rising tones, 100 to 500 in steps of 100, of 300 ms each: 1500 ms of sound against 100
    // ms for the short signal.
    for (int f = 100; f <= 500; f += 100) tone_if_enabled(f, 300, false);
  }
}

void show_info(uint16_t number, uint16_t help_topic, bool cancel_allowed) {
  // Taken before msg_insert is emptied: the insert belongs to this one message and must not linger
  // for the next.
  const std::string text = info_text(number);
  rs().msg_insert.clear();
  // on_help takes no argument, so show_help learns the topic from this shared field; it has to be
  // set before the window opens.
  rs().help_no = help_topic;
  InfoWindow w;
  w.cancel_enabled = cancel_allowed;
  w.help_enabled = rs().help_no != 0;
  w.caption = number_caption(text_information, number);
  w.text = text;
  w.error_style = false;
  w.cancel_caption = button_caption(text_cancel);
  w.help_caption = button_caption(text_help);
  w.on_help = show_help;
  w.before_show = [] { signal_tone(false); };
  set_exit_key_from(ui().show_info_window(w));
}

void show_error(uint16_t number, uint16_t help_topic) {
  const std::string text = error_text(number);
  rs().error_insert.clear();
  rs().help_no = help_topic;
  InfoWindow w;
  w.cancel_enabled = false;
  w.help_enabled = rs().help_no != 0;
  w.help_caption = button_caption(text_help);
  w.text = text;
  w.error_style = true;
  w.caption = number_caption(text_error, number);
  w.cancel_caption = button_caption(text_cancel);
  w.on_help = show_help;
  w.before_show = [] { signal_tone(false); };
  ui().show_info_window(w);
  // An error can only be acknowledged, so the window's result is dropped.
  rs().exit_key = 13;
}

// For texts without a message number: the title is cut to 40 bytes, the text to 80. program_start
// also installs it as the report for missing texts.
void show_text_box(const std::string& title, const std::string& text, uint16_t help_topic) {
  rs().help_no = help_topic;
  InfoWindow w;
  w.cancel_enabled = false;
  w.help_enabled = rs().help_no != 0;
  w.caption = Text<40>(title).str();
  w.text = Text<80>(text).str();
  w.error_style = false;
  w.cancel_caption = button_caption(text_cancel);
  w.help_caption = button_caption(text_help);
  w.on_help = show_help;
  w.before_show = [] { signal_tone(true); };
  ui().show_info_window(w);
  rs().exit_key = 13;
}

void ask_question(uint16_t number, uint16_t help_topic, bool default_answer, bool cancel_allowed) {
  rs().question_answer = default_answer ? 1 : 0;
  // The "?" is added before the cut, so a catalogue text of 164 bytes or more loses it.
  const std::string question = Text<164>(question_text(number) + "?").str();
  rs().help_no = help_topic;
  QuestionWindow w;
  w.yes_caption = button_caption(text_yes);
  w.no_caption = button_caption(text_no);
  w.cancel_caption = button_caption(text_cancel);
  w.help_caption = button_caption(text_help);
  w.cancel_enabled = cancel_allowed;
  w.help_enabled = rs().help_no != 0;
  w.caption = number_caption(text_question, number);
  w.text = question;
  w.default_yes = rs().question_answer == 1;
  w.on_help = show_help;
  w.before_show = [] { signal_tone(false); };
  switch (ui().show_question_window(w)) {
    case WindowResult::yes:
    case WindowResult::ok:
      rs().question_answer = 1;
      rs().exit_key = 0;
      break;
    case WindowResult::no:
      rs().question_answer = 0;
      rs().exit_key = 0;
      break;
    // Cancel and a closed window both answer no; only exit_key 27 tells them from a real no, which
    // leaves 0.
    default:
      rs().question_answer = 0;
      rs().exit_key = 27;
      break;
  }
}

void show_help() {
  // Topic 0 can still get here through F1, which works with the help button disabled; the general
  // topic then stays in help_no.
  if (rs().help_no == 0) rs().help_no = help_general;
  HelpWindow w;
  w.caption = plain_text(text_help) + " (" + std::to_string(rs().help_no) + ")";
  w.close_caption = button_caption(text_close);
  // Topic 942 shows texts 9420 to 9429. A topic above 6552 would run past 16 bits and wrap to low
  // numbers.
  for (int line = 0; line < 10; ++line)
    w.lines[line] = catalogue_lookup('H', static_cast<uint16_t>(rs().help_no * 10 + line), {});
  ui().show_help_window(w);
}
