// The conversion window on FLTK (umsetzrout.cpp).
#pragma once

#include <functional>

#include "conversion/conversion_ui.h"

class FltkConversionUi : public virtual ConversionUi {
 public:
  void run_conversion_window(const std::function<void()>& work) override;
};
