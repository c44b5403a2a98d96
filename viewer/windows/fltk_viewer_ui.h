// The table viewer on FLTK (btab.cpp).
#pragma once

#include "viewer/viewer_ui.h"

class FltkViewerUi : public virtual ViewerUi {
 public:
  void show_table_viewer(const TableViewerWindow& w) override;
};
