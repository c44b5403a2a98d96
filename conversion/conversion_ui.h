// The conversion window Tumsetzroutfrm. Installed like ui() (runtime/ui.h); the program's is
// FltkConversionUi.
#pragma once

#include <functional>

class ConversionUi {
 public:
  virtual ~ConversionUi() = default;

  // Shows the window, runs `work` from its 1000 ms timer, closes.
  virtual void run_conversion_window(const std::function<void()>& work) = 0;
};

ConversionUi& conversion_ui();
void set_conversion_ui(ConversionUi* instance);
