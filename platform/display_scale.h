// The factor by which the windows are drawn larger than designed, from the desktop's settings.
#pragma once

#include <string>

namespace platform {

// Smallest and largest factor: never below the designed size, never beyond a screen's reach.
constexpr double smallest_display_scale = 1.0;
constexpr double largest_display_scale = 4.0;

// The desktop's Xft.dpi / 96, read from the text of the X resource database (the root window's
// RESOURCE_MANAGER); 0 when it names none or an unusable value.
double xft_dpi_scale(const std::string& x_resources);

// The factor: Xft.dpi / 96, overridden by GDK_SCALE, and both by TELMOR_SCALE (a null or
// unusable value is passed over). Kept between the smallest and the largest factor; 1 without
// any setting.
double display_scale(const std::string& x_resources, const char* gdk_scale, const char* telmor_scale);
// The same with GDK_SCALE and TELMOR_SCALE taken from the environment.
double display_scale(const std::string& x_resources);

}  // namespace platform
