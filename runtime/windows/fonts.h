// The font sizes of the windows, in pixels, by the point size each window was designed with.
#pragma once

namespace font_size {

// The windows were designed at 96 dots per inch: p points are p × 96 / 72 pixels, rounded.
// scale::scale_window enlarges them with every other size on a high-resolution screen.
constexpr int from_points(int points) { return (points * 96 + 36) / 72; }

constexpr int pt8 = from_points(8);    // the dialogs' default font: buttons, radio items
constexpr int pt10 = from_points(10);  // the setup prompt and status line, help text, grid
constexpr int pt11 = from_points(11);  // the messages, the drive choice and backup labels
constexpr int pt12 = from_points(12);  // the prompt of the backup drive entry
constexpr int pt16 = from_points(16);  // the conversion window's note
constexpr int pt20 = from_points(20);  // the closing screen's greeting
static_assert(pt8 == 11 && pt10 == 13 && pt11 == 15 && pt12 == 16 && pt16 == 21 && pt20 == 27);

// Texts with no designed size (the plain message box, tooltips) keep the toolkit's own default.
constexpr int toolkit_default = 14;

}  // namespace font_size
