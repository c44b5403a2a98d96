// The whole user interface of the setup program behind one object: the shared windows and those
// of every subsystem. The program's (FltkProgramUi), the unattended one and the run log in
// front of either implement it.
#pragma once

#include "backup/backup_ui.h"
#include "conversion/conversion_ui.h"
#include "installer/setup_ui.h"
#include "runtime/ui.h"
#include "viewer/viewer_ui.h"

class ProgramUi : public virtual Ui,
                  public virtual SetupUi,
                  public virtual BackupUi,
                  public virtual ViewerUi,
                  public virtual ConversionUi {
 public:
  // Makes this the interface of every subsystem.
  void install();
  // Leaves every subsystem without an interface.
  static void uninstall();
};
