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
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display_scale.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/pictures.h"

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
  // The program's own pictures are drawn at twice their size too: that drawing, made smaller
  // where the factor is below 2, is sharper than the designed one made larger.
  if (Fl_Image* twice = picture_at_twice_the_size(picture)) picture = twice;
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

// The factor for one window: the run's factor `f`, or less where the window or a control it
// shows would reach past the work area at `f`; never below 1 (a window larger than the work area
// at its designed size is only moved into it, as before).
double window_factor(const Fl_Window* w, double f, int area_w, int area_h) {
  int right = w->w(), bottom = w->h();
  for (int i = 0; i < w->children(); ++i) {
    const Fl_Widget* c = w->child(i);
    if (!c->visible()) continue;
    right = std::max(right, c->x() + c->w());
    bottom = std::max(bottom, c->y() + c->h());
  }
  const double fits =
      std::min(static_cast<double>(area_w) / right, static_cast<double>(area_h) / bottom);
  return std::max(1.0, std::min(f, fits));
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

// ---- Frames whose lines are as thick as the factor ----

// A box type drawn with thicker lines: its rings of gray letters as fl_frame2 reads them (four a
// ring: bottom, right, top, left), and whether its inside is filled.
struct ThickBox {
  Fl_Boxtype type;
  const char* rings;
  bool filled;
};
constexpr ThickBox thick_boxes[] = {
    {FL_UP_BOX, "AAWWMMTT", true},       {FL_DOWN_BOX, "WWMMPPAA", true},
    {FL_UP_FRAME, "AAWWMMTT", false},    {FL_DOWN_FRAME, "WWMMPPAA", false},
    {FL_THIN_UP_BOX, "HHWW", true},      {FL_THIN_DOWN_BOX, "WWHH", true},
    {FL_THIN_UP_FRAME, "HHWW", false},   {FL_THIN_DOWN_FRAME, "WWHH", false},
    {FL_ENGRAVED_BOX, "WWHHHHWW", true}, {FL_ENGRAVED_FRAME, "WWHHHHWW", false},
    {FL_EMBOSSED_BOX, "HHWWWWHH", true}, {FL_EMBOSSED_FRAME, "HHWWWWHH", false},
};
int line_px = 1;

// Each ring drawn line_px times.
void draw_thick(const ThickBox& b, int x, int y, int w, int h, Fl_Color c) {
  std::string rings;
  for (const char* r = b.rings; *r != '\0'; r += 4)
    for (int i = 0; i < line_px; ++i) rings.append(r, 4);
  fl_frame2(rings.c_str(), x, y, w, h);
  if (!b.filled) return;
  const int inset = static_cast<int>(rings.size() / 4);
  Fl::set_box_color(c);
  fl_rectf(x + inset, y + inset, w - 2 * inset, h - 2 * inset);
}

template <std::size_t I>
void draw_thick_box(int x, int y, int w, int h, Fl_Color c) {
  draw_thick(thick_boxes[I], x, y, w, h, c);
}

template <std::size_t... I>
constexpr std::array<Fl_Box_Draw_F*, sizeof...(I)> thick_drawers(std::index_sequence<I...>) {
  return {&draw_thick_box<I>...};
}

// The border box's black line, and the border frame's line in the box colour.
void draw_thick_border(int x, int y, int w, int h, Fl_Color c, bool filled) {
  const Fl_Color line = filled ? FL_BLACK : c;
  fl_color(Fl::draw_box_active() ? line : fl_inactive(line));
  for (int i = 0; i < line_px; ++i) fl_rect(x + i, y + i, w - 2 * i, h - 2 * i);
  if (!filled) return;
  Fl::set_box_color(c);
  fl_rectf(x + line_px, y + line_px, w - 2 * line_px, h - 2 * line_px);
}

// The radio items' circle: the inside, a dark upper left and a light lower right.
void draw_thick_round(int x, int y, int w, int h, Fl_Color c) {
  Fl::set_box_color(c);
  fl_pie(x, y, w, h, 0, 360);
  fl_line_style(FL_SOLID, line_px);
  const int in = line_px / 2;
  fl_color(Fl::draw_box_active() ? fl_gray_ramp('M' - 'A') : fl_inactive(fl_gray_ramp('M' - 'A')));
  fl_arc(x + in, y + in, w - line_px, h - line_px, 45, 225);
  fl_color(Fl::draw_box_active() ? fl_gray_ramp('W' - 'A') : fl_inactive(fl_gray_ramp('W' - 'A')));
  fl_arc(x + in, y + in, w - line_px, h - line_px, 225, 405);
  fl_line_style(0);
}

struct BoxEntry {
  Fl_Box_Draw_F* draw;
  int dx, dy, dw, dh;
};

// The toolkit's drawing of a box type and its insets.
BoxEntry toolkit_box(Fl_Boxtype t) {
  return BoxEntry{Fl::get_boxtype(t), Fl::box_dx(t), Fl::box_dy(t), Fl::box_dw(t), Fl::box_dh(t)};
}

void set_box(Fl_Boxtype t, const BoxEntry& e, int times) {
  auto u = [times](int v) { return static_cast<uchar>(v * times); };
  Fl::set_boxtype(t, e.draw, u(e.dx), u(e.dy), u(e.dw), u(e.dh));
}

// The box types with lines `px` pixels thick: the toolkit's own at 1.
void use_line_width(int px) {
  static const std::vector<std::pair<Fl_Boxtype, BoxEntry>> toolkit = [] {
    std::vector<std::pair<Fl_Boxtype, BoxEntry>> t;
    for (const ThickBox& b : thick_boxes) t.emplace_back(b.type, toolkit_box(b.type));
    for (Fl_Boxtype b : {FL_BORDER_BOX, FL_BORDER_FRAME, FL_ROUND_DOWN_BOX})
      t.emplace_back(b, toolkit_box(b));
    return t;
  }();
  if (px == line_px) return;
  line_px = px;
  if (px == 1) {
    for (const auto& [type, entry] : toolkit) set_box(type, entry, 1);
    return;
  }
  static constexpr auto drawers = thick_drawers(std::make_index_sequence<std::size(thick_boxes)>());
  for (std::size_t i = 0; i < drawers.size(); ++i) {
    BoxEntry e = toolkit[i].second;
    e.draw = drawers[i];
    set_box(toolkit[i].first, e, px);
  }
  const auto inset_of = [](Fl_Boxtype t) {
    for (const auto& [type, entry] : toolkit)
      if (type == t) return entry;
    return BoxEntry{};
  };
  BoxEntry border = inset_of(FL_BORDER_BOX);
  border.draw = [](int x, int y, int w, int h, Fl_Color c) {
    draw_thick_border(x, y, w, h, c, true);
  };
  set_box(FL_BORDER_BOX, border, px);
  BoxEntry border_frame = inset_of(FL_BORDER_FRAME);
  border_frame.draw = [](int x, int y, int w, int h, Fl_Color c) {
    draw_thick_border(x, y, w, h, c, false);
  };
  set_box(FL_BORDER_FRAME, border_frame, px);
  BoxEntry round = inset_of(FL_ROUND_DOWN_BOX);
  round.draw = draw_thick_round;
  set_box(FL_ROUND_DOWN_BOX, round, px);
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
  use_line_width(line_width());
}

int line_width() { return std::max(1, static_cast<int>(std::lround(factor()))); }

int scaled(int designed_length) { return static_cast<int>(std::lround(designed_length * factor())); }

int designed(int on_screen) { return static_cast<int>(std::lround(on_screen / factor())); }

void scale_window(Fl_Window* w) {
  const double run_factor = factor();
  if (run_factor == 1.0 || w->shown()) return;
  for (int i = 0; i < w->children(); ++i)
    if (dynamic_cast<PictureKeeper*>(w->child(i)) != nullptr) return;  // scaled before

  int ax, ay, aw, ah;
  Fl::screen_work_area(ax, ay, aw, ah);
  // A window sized to the whole work area in designed pixels (maximised) keeps filling it.
  const auto at_run_factor = [run_factor](int v) {
    return static_cast<int>(std::lround(v * run_factor));
  };
  const int slack = static_cast<int>(std::ceil(run_factor));
  const bool fills = std::abs(at_run_factor(w->w()) - aw) <= slack &&
                     std::abs(at_run_factor(w->h()) - ah) <= slack;
  const double f = window_factor(w, run_factor, aw, ah);
  auto s = [f](int v) { return static_cast<int>(std::lround(v * f)); };

  std::vector<Place> places;
  collect(w, places);

  // The window first: a group's resize moves its children, whose places are set afterwards.
  const int nw = fills ? aw : std::min(s(w->w()), aw), nh = fills ? ah : std::min(s(w->h()), ah);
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
