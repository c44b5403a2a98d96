// Decoding of the embedded JPEG pictures.
#include "runtime/windows/pictures.h"

#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>

#include <cstddef>

extern const unsigned char picture_setup[], picture_info[], picture_frage[], picture_hilfe[],
    picture_ende_logo[], picture_ende_banner[], picture_ende_fish[], picture_icon[];
extern const std::size_t picture_icon_size;

namespace {

Fl_Image* decode(Fl_Image*& slot, const char* name, const unsigned char* data) {
  if (slot == nullptr) slot = new Fl_JPEG_Image(name, data);
  return slot;
}

}  // namespace

#define TELMOR_PICTURE(accessor, symbol)                 \
  Fl_Image* accessor() {                                 \
    static Fl_Image* image = nullptr;                    \
    return decode(image, #symbol ".jpg", picture_##symbol); \
  }

TELMOR_PICTURE(setup_picture, setup)
TELMOR_PICTURE(info_picture, info)
TELMOR_PICTURE(question_picture, frage)
TELMOR_PICTURE(help_picture, hilfe)
TELMOR_PICTURE(closing_logo_picture, ende_logo)
TELMOR_PICTURE(closing_banner_picture, ende_banner)
TELMOR_PICTURE(closing_fish_picture, ende_fish)

Fl_RGB_Image* window_icon() {
  static Fl_RGB_Image* image = new Fl_PNG_Image("telmor-setup-48.png", picture_icon,
                                                static_cast<int>(picture_icon_size));
  return image;
}

Fl_Image* cancel_symbol() {
  constexpr int n = 12;
  static unsigned char pixels[n * n * 4];
  static Fl_Image* image = nullptr;
  if (image == nullptr) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        unsigned char* p = pixels + (y * n + x) * 4;
        const int d1 = x - y, d2 = x + y - (n - 1);
        const bool on = (d1 >= -1 && d1 <= 1) || (d2 >= -1 && d2 <= 1);
        p[0] = 200;
        p[1] = 0;
        p[2] = 0;
        p[3] = on ? 255 : 0;
      }
    image = new Fl_RGB_Image(pixels, n, n, 4);
  }
  return image;
}

Fl_Image* fit_picture(Fl_Image* picture, int w, int h) {
  if (picture == nullptr || picture->w() <= 0 || picture->h() <= 0) return picture;
  if (picture->w() == w && picture->h() == h) return picture;
  // Proportional: the tighter of the two ratios decides.
  int fw = w, fh = picture->h() * w / picture->w();
  if (fh > h) {
    fh = h;
    fw = picture->w() * h / picture->h();
  }
  return picture->copy(fw > 0 ? fw : 1, fh > 0 ? fh : 1);
}
