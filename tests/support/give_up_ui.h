// A scripted interface that gives up wherever a window lets it: cancel where the cancel button is
// enabled, else OK or no; no drive is picked or typed and the table viewer is closed. Each pump
// moves the tick counter on by a second, so the windows' pauses pass at once. Every window is
// recorded as ScriptedUi records it.
#pragma once

#include "tests/support/scripted_ui.h"

class GiveUpUi : public ScriptedUi {
 public:
  WindowResult show_info_window(const InfoWindow& w) override;
  WindowResult show_question_window(const QuestionWindow& w) override;
  int show_drive_choice(const DriveChoiceWindow& w) override;
  int show_backup_drive_choice(const DriveChoiceWindow& w) override;
  void show_drive_entry(const DriveEntryWindow& w) override;
  void show_table_viewer(const TableViewerWindow& w) override;
  void pump() override;
};
