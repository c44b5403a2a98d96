// The program's whole user interface on FLTK: the shared windows and every subsystem's own.
#pragma once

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
                      public FltkConversionUi {};
