// The windows' scale factor and the one routine that applies it.
#include "runtime/windows/scale.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Table.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_scale.h"
#include "runtime/windows/fonts.h"

namespace scale {

namespace {

double current = 0;  // 0: not read yet

// The toolkit's defaults at factor 1.
constexpr int designed_scrollbar = 16;
constexpr int designed_tooltip = font_size::toolkit_default;

double read_factor() {
  std::string resources;
  if (fl_display == nullptr) fl_open_display();
  if (fl_display != nullptr) {
    if (const char* r = XResourceManagerString(fl_display)) resources = r;
  }
  return platform::display_scale(resources);
}

// The resampled pictures of one window, freed with it.
class PictureKeeper : public Fl_Widget {
 public:
  PictureKeeper() : Fl_Widget(0, 0, 0, 0) {
    box(FL_NO_BOX);
    clear_visible();
    set_output();
  }
  void draw() override {}
  Fl_Image* keep(Fl_Image* p) {
    pictures_.emplace_back(p);
    return p;
  }

 private:
  std::vector<std::unique_ptr<Fl_Image>> pictures_;
};

Fl_Image* resampled(Fl_Image* picture, double f, PictureKeeper& keeper) {
  if (picture == nullptr || picture->w() <= 0 || picture->h() <= 0) return picture;
  const int w = std::max(1, static_cast<int>(std::lround(picture->w() * f)));
  const int h = std::max(1, static_cast<int>(std::lround(picture->h() * f)));
  // Pixmaps copy pixel by pixel: as RGB pictures they are resampled smoothly too.
  if (auto* pixmap = dynamic_cast<Fl_Pixmap*>(picture)) {
    Fl_RGB_Image rgb(pixmap, FL_GRAY);
    return keeper.keep(rgb.copy(w, h));
  }
  return keeper.keep(picture->copy(w, h));
}

struct Place {
  Fl_Widget* widget;
  int x, y, w, h;
};

// Every widget inside `g`, parents before their children. A grid's own parts (scroll bars, cell
// area) follow the grid.
void collect(Fl_Group* g, std::vector<Place>& out) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* c = g->child(i);
    out.push_back(Place{c, c->x(), c->y(), c->w(), c->h()});
    if (dynamic_cast<Fl_Table*>(c) != nullptr) continue;
    if (Fl_Group* inner = c->as_group()) collect(inner, out);
  }
}

void scale_grid(Fl_Table* t, double f) {
  auto s = [f](int v) { return static_cast<int>(std::lround(v * f)); };
  // Rows first measured, then set: setting one may change what the others report.
  std::vector<int> heights, widths;
  for (int r = 0; r < t->rows(); ++r) heights.push_back(t->row_height(r));
  for (int c = 0; c < t->cols(); ++c) widths.push_back(t->col_width(c));
  for (int r = 0; r < t->rows(); ++r) t->row_height(r, s(heights[static_cast<std::size_t>(r)]));
  for (int c = 0; c < t->cols(); ++c) t->col_width(c, s(widths[static_cast<std::size_t>(c)]));
  t->col_header_height(s(t->col_header_height()));
  t->row_header_width(s(t->row_header_width()));
}

}  // namespace

double factor() {
  if (current <= 0) set_factor(read_factor());
  return current;
}

void set_factor(double f) {
  current = f > 0 ? f : 1.0;
  Fl::scrollbar_size(scaled(designed_scrollbar));
  Fl_Tooltip::size(static_cast<Fl_Fontsize>(scaled(designed_tooltip)));
  // Pictures grow by interpolation, not by repeated pixels.
  Fl_RGB_Image::RGB_scaling(FL_RGB_SCALING_BILINEAR);
}

int scaled(int designed_length) { return static_cast<int>(std::lround(designed_length * factor())); }

int designed(int on_screen) { return static_cast<int>(std::lround(on_screen / factor())); }

void scale_window(Fl_Window* w) {
  const double f = factor();
  if (f == 1.0 || w->shown()) return;
  for (int i = 0; i < w->children(); ++i)
    if (dynamic_cast<PictureKeeper*>(w->child(i)) != nullptr) return;  // scaled before
  auto s = [f](int v) { return static_cast<int>(std::lround(v * f)); };

  std::vector<Place> places;
  collect(w, places);

  // The window first: a group's resize moves its children, whose places are set afterwards.
  int ax, ay, aw, ah;
  Fl::screen_work_area(ax, ay, aw, ah);
  const int nw = std::min(s(w->w()), aw), nh = std::min(s(w->h()), ah);
  // A centred window stays centred; one at a designed place goes to that place times the factor.
  const bool centred = std::abs(2 * (w->x() - ax) + w->w() - aw) <= 2 && std::abs(2 * (w->y() - ay) + w->h() - ah) <= 2;
  const int px = centred ? ax + (aw - nw) / 2 : ax + s(w->x() - ax);
  const int py = centred ? ay + (ah - nh) / 2 : ay + s(w->y() - ay);
  const int nx = std::clamp(px, ax, ax + aw - nw), ny = std::clamp(py, ay, ay + ah - nh);
  Fl_Widget* resizable = w->resizable();
  w->resizable(nullptr);
  w->resize(nx, ny, nw, nh);
  w->size_range(nw, nh, nw, nh);
  w->labelsize(static_cast<Fl_Fontsize>(s(w->labelsize())));

  auto* keeper = new PictureKeeper;
  for (const Place& p : places) {
    Fl_Widget* c = p.widget;
    c->resize(s(p.x), s(p.y), s(p.w), s(p.h));
    c->labelsize(static_cast<Fl_Fontsize>(s(c->labelsize())));
    if (auto* input = dynamic_cast<Fl_Input_*>(c)) input->textsize(static_cast<Fl_Fontsize>(s(input->textsize())));
    if (auto* list = dynamic_cast<Fl_Browser_*>(c)) list->textsize(static_cast<Fl_Fontsize>(s(list->textsize())));
    if (auto* grid = dynamic_cast<Fl_Table*>(c)) scale_grid(grid, f);
    if (c->image() != nullptr) c->image(resampled(c->image(), f, *keeper));
    if (c->deimage() != nullptr) c->deimage(resampled(c->deimage(), f, *keeper));
  }
  w->add(keeper);
  for (const Place& p : places)
    if (Fl_Group* g = p.widget->as_group()) g->init_sizes();
  w->init_sizes();
  w->resizable(resizable);
}

}  // namespace scale
