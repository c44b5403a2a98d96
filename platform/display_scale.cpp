// Parsing of the desktop's scale settings.
#include "platform/display_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

// A positive finite number filling the whole text (blanks around it allowed), else 0.
double number_of(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  // A trailing carriage return, which getline leaves on CRLF text, is cut off too.
  const std::string t = text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // strtod stops at the first character it cannot read, so "96dpi" fails on *end; "inf" and "nan"
  // do parse and are turned away by isfinite.
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0) return 0;
  return v;
}

}  // namespace

double xft_dpi_scale(const std::string& x_resources) {
  std::istringstream lines(x_resources);
  std::string line;
  double scale = 0;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name != "Xft.dpi") continue;
    const double dpi = number_of(line.substr(colon + 1));
    // An entry of 144 gives 1.5; an unusable later entry puts the scale back to 0 rather than
    // keeping the earlier one.
    scale = dpi > 0 ? dpi / 96.0 : 0;  // the last entry holds, as in the resource database
  }
  return scale;
}

double display_scale(const std::string& x_resources, const char* gdk_scale, const char* telmor_scale) {
  double scale = xft_dpi_scale(x_resources);
  // Each setting replaces the scale instead of multiplying it: Xft.dpi 144 with GDK_SCALE=2 gives
  // 2, not 3.
  if (gdk_scale != nullptr && number_of(gdk_scale) > 0) scale = number_of(gdk_scale);
  if (telmor_scale != nullptr && number_of(telmor_scale) > 0) scale = number_of(telmor_scale);
  if (scale <= 0) return 1.0;
  // 72 dpi (0.75) is raised to 1, 480 dpi (5) lowered to 4.
  return std::clamp(scale, smallest_display_scale, largest_display_scale);
}

double display_scale(const std::string& x_resources) {
  return display_scale(x_resources, std::getenv("GDK_SCALE"), std::getenv("TELMOR_SCALE"));
}

}  // namespace platform
