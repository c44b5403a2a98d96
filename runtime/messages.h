// The information, error, question and help windows and the signal tones.
#pragma once

#include <cstdint>
#include <string>

// exit_key 13 (OK) or 27 (cancel) on return.
void show_info(uint16_t number, uint16_t help_topic, bool cancel_allowed);
void show_error(uint16_t number, uint16_t help_topic);
void show_text_box(const std::string& title, const std::string& text, uint16_t help_topic);
// question_answer 1 yes / 0 no or cancel; exit_key 0 after yes or no, 27 after cancel.
void ask_question(uint16_t number, uint16_t help_topic, bool default_answer, bool cancel_allowed);
void show_help();
// kind 1: short signal, 0: long signal; sounds only when tones_on is set.
void signal_tone(bool kind);
// One tone through the platform's tone service, when tones_on is set or `force` is true.
void tone_if_enabled(int frequency, int duration_ms, bool force);
