// Decoding of the embedded JPEG pictures.
#include "runtime/windows/pictures.h"

#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>

#include <cstddef>
#include <cstdlib>
#include <utility>

// Turns the embedded picture data into FLTK images and finds the larger drawing that belongs to a
// given picture. Each accessor holds its image in a static of its own, so a picture is recognised
// by its pointer: picture_at_twice_the_size knows the accessors' own images but not a copy such as
// fit_picture can return. The cancel symbol has no data and is computed by cross at both sizes.
extern const unsigned char picture_setup[], picture_info[], picture_frage[], picture_hilfe[],
    picture_ende_logo[], picture_ende_banner[], picture_ende_fish[], picture_icon[];
extern const unsigned char picture_setup_2x[], picture_info_2x[], picture_frage_2x[],
    picture_hilfe_2x[], picture_ende_logo_2x[], picture_ende_banner_2x[], picture_ende_fish_2x[];
extern const std::size_t picture_icon_size;

namespace {

Fl_Image* decode(Fl_Image*& slot, const char* name, const unsigned char* data) {
  // A picture that fails to decode is kept too, as an image without a size, and is not tried
  // again; fit_picture checks for that.
  if (slot == nullptr) slot = new Fl_JPEG_Image(name, data);
  return slot;
}

}  // namespace

// Each picture and its drawing at twice the size, decoded on first use.
#define TELMOR_PICTURE(accessor, symbol)                            \
  Fl_Image* accessor() {                                            \
    static Fl_Image* image = nullptr;                               \
    return decode(image, #symbol ".jpg", picture_##symbol);         \
  }                                                                 \
  Fl_Image* accessor##_2x() {                                       \
    static Fl_Image* image = nullptr;                               \
    return decode(image, #symbol "-2x.jpg", picture_##symbol##_2x); \
  }

namespace {
// Declared ahead because the table of pairs below needs it before its definition.
Fl_Image* cancel_symbol_2x();
}

TELMOR_PICTURE(setup_picture, setup)
TELMOR_PICTURE(info_picture, info)
TELMOR_PICTURE(question_picture, frage)
TELMOR_PICTURE(help_picture, hilfe)
TELMOR_PICTURE(closing_logo_picture, ende_logo)
TELMOR_PICTURE(closing_banner_picture, ende_banner)
TELMOR_PICTURE(closing_fish_picture, ende_fish)

Fl_Image* picture_at_twice_the_size(const Fl_Image* picture) {
  if (picture == nullptr) return nullptr;
  using Accessor = Fl_Image* (*)();
  static const std::pair<Accessor, Accessor> pairs[] = {
      {setup_picture, setup_picture_2x},
      {info_picture, info_picture_2x},
      {question_picture, question_picture_2x},
      {help_picture, help_picture_2x},
      {closing_logo_picture, closing_logo_picture_2x},
      {closing_banner_picture, closing_banner_picture_2x},
      {closing_fish_picture, closing_fish_picture_2x},
      {cancel_symbol, cancel_symbol_2x},
  };
  // Comparing calls one(), which decodes the designed pictures up to the match; two() runs for the
  // match alone, so the other large drawings stay undecoded.
  for (const auto& [one, two] : pairs)
    if (one() == picture) return two();
  return nullptr;
}

Fl_RGB_Image* window_icon() {
  static Fl_RGB_Image* image = new Fl_PNG_Image("telmor-setup-48.png", picture_icon,
                                                static_cast<int>(picture_icon_size));
  return image;
}

namespace {

// The red cross on n x n pixels (12 as designed): the pixels whose centre lies within one
// designed pixel of a diagonal, measured along a row.
Fl_Image* cross(int n) {
  auto* pixels = new unsigned char[static_cast<std::size_t>(n * n * 4)];  // kept for the run
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      unsigned char* p = pixels + (y * n + x) * 4;
      // The distances times n, in designed pixels times 12.
      const int d1 = std::abs(12 * (x - y)), d2 = std::abs(12 * (x + y + 1) - 12 * n);
      // With n = 12 and y = 3, x = 4 gives d1 = 12 and is on, x = 5 gives 24 and is off: three
      // pixels a row for each stroke. With n = 24 the limit is 24, which allows two pixels to
      // either side, so five.
      const bool on = d1 <= n || d2 <= n;
      p[0] = 200;
      p[1] = 0;
      p[2] = 0;
      p[3] = on ? 255 : 0;
    }
  // The image refers to this array and does not copy it, so the array has to outlive the image.
  return new Fl_RGB_Image(pixels, n, n, 4);
}

Fl_Image* cancel_symbol_2x() {
  static Fl_Image* image = cross(24);
  return image;
}

}  // namespace

Fl_Image* cancel_symbol() {
  static Fl_Image* image = cross(12);
  return image;
}

Fl_Image* fit_picture(Fl_Image* picture, int w, int h) {
  // An image without a size would divide by zero below.
  if (picture == nullptr || picture->w() <= 0 || picture->h() <= 0) return picture;
  if (picture->w() == w && picture->h() == h) return picture;
  // Proportional: the tighter of the two ratios decides.
  int fw = w, fh = picture->h() * w / picture->w();
  // A 169 x 225 picture for 100 x 100 first gets fh = 133, which is too high, so fh becomes 100
  // and fw = 169 * 100 / 225 = 75.
  if (fh > h) {
    fh = h;
    fw = picture->w() * h / picture->h();
  }
  // Integer division can give 0 for a long, narrow picture, hence the minimum of 1.
  return picture->copy(fw > 0 ? fw : 1, fh > 0 ? fh : 1);
}
