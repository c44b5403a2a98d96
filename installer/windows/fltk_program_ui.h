// The program's whole user interface on FLTK: the shared windows and every subsystem's own.
#pragma once

#include <string>

#include "backup/windows/fltk_backup_ui.h"
#include "conversion/windows/fltk_conversion_ui.h"
#include "installer/program_ui.h"
#include "installer/windows/fltk_setup_ui.h"
#include "runtime/windows/fltk_ui.h"
#include "viewer/windows/fltk_viewer_ui.h"

class FltkProgramUi : public ProgramUi,
                      public FltkUi,
                      public FltkSetupUi,
                      public FltkBackupUi,
                      public FltkViewerUi,
                      public FltkConversionUi {
 public:
  // Test seam: with TELMOR_ECHO_MESSAGES set, plain message boxes are also written to stderr, so
  // that tests driving the real program can read them.
  void message_box(const std::string& text) override;
  void message_box_utf8(const std::string& utf8_text) override;
};
