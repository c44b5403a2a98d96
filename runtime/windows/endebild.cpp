// Closing screen Tendebildfrm and FltkUi::show_closing_screen.
#include "runtime/windows/endebild.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/pictures.h"
#include "runtime/windows/scale.h"

namespace {

// The maker's contact lines and founding year, as shown on the screen ("@@" shows one "@").
constexpr const char* maker_name = "KALVEN-Software";
constexpr const char* maker_contact =
    "Teichweg 12\n91099 Karpfen\nTel. 09999 1234-0\nFax 09999 1234-9\ninfo@@kalven.example";
constexpr const char* founding_year = "gegründet 1989";
constexpr int greeting_size = font_size::pt20;  // Label1
constexpr int text_size = font_size::pt11;      // the other labels

Fl_Box* make_label(int x, int y, int w, int h, const char* text, Fl_Color fg, Fl_Font font, int size,
              Fl_Color bg) {
  auto* b = new Fl_Box(x, y, w, h);
  b->box(FL_FLAT_BOX);
  b->color(bg);
  b->labelcolor(fg);
  b->labelfont(font);
  b->labelsize(size);
  if (text != nullptr) b->copy_label(text);
  // Not clipped: a text wider than its label still shows whole, centred on the label.
  b->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
  return b;
}

Fl_Box* make_picture(int x, int y, int w, int h, Fl_Image* image) {
  auto* b = new Fl_Box(x, y, w, h);
  b->box(FL_NO_BOX);
  b->image(image);
  return b;
}

}  // namespace

Fl_Color navy() { return fl_rgb_color(0, 0, 128); }

Tendebildfrm::Tendebildfrm(const ClosingScreen& s) : Fl_Double_Window(1152, 815) {
  copy_label(fltk_ui::u8(s.caption).c_str());
  color(navy());
  callback([](Fl_Widget*, void*) {});  // no title-bar buttons, no keys

  // Label1 fits its text; its left and top stay.
  Label1 = make_label(48, 248, 81, 32, nullptr, FL_YELLOW, FL_HELVETICA, greeting_size, navy());
  Label1->copy_label(label_text(s.label1).c_str());
  {
    int w = 0, h = 0;
    fl_font(FL_HELVETICA, greeting_size);
    fl_measure(Label1->label(), w, h, 0);
    Label1->size(w > 0 ? w : 1, h > 0 ? h : 32);
  }
  Label2 = make_label(488, 368, 126, 18, maker_name, FL_YELLOW, FL_HELVETICA_BOLD, text_size, navy());
  Label3 = make_label(488, 392, 169, 145, maker_contact, FL_YELLOW, FL_HELVETICA, text_size, navy());
  Label3->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
  Image1 = make_picture(424, 368, 33, 33, closing_logo_picture());
  Image1->tooltip("KALVEN Software");
  Image2 = make_picture(88, 48, 561, 161, closing_banner_picture());
  Image3 = make_picture(648, 8, closing_fish_picture()->w(), closing_fish_picture()->h(),
                   closing_fish_picture());
  Label7 = make_label(200, 320, 130, 18, founding_year, FL_WHITE, FL_HELVETICA_BOLD, text_size, navy());
  Label8 = make_label(200, 360, 130, 18, "", FL_WHITE, FL_HELVETICA_BOLD, text_size, navy());
  Label9 = make_label(200, 400, 130, 18, maker_name, FL_WHITE, FL_HELVETICA_BOLD, text_size, navy());

  const Fl_Color maroon = fl_rgb_color(128, 0, 0);
  Label4 = make_label(680, 248, 240, 24, "Jetzt ist Karpfenzeit!", maroon, FL_HELVETICA_BOLD, text_size, FL_YELLOW);
  Label5 = make_label(680, 280, 240, 24, "Frohe Weihnachten!", maroon, FL_HELVETICA_BOLD, text_size, FL_YELLOW);
  Label6 = make_label(680, 312, 240, 24, "Ein gutes Neues Jahr!", maroon, FL_HELVETICA_BOLD, text_size, FL_YELLOW);
  Image4 = make_picture(680, 344, 128, 73, closing_fish_picture());
  Label4->hide();
  Label5->hide();
  Label6->hide();
  Image4->hide();
  end();

  FormCreate(s.wide_desktop);
  Fl::add_timeout(s.close_after_ms / 1000.0, timer_cb, this);
}

Tendebildfrm::~Tendebildfrm() { Fl::remove_timeout(timer_cb, this); }

void Tendebildfrm::FormCreate(bool wide_desktop) {
  // Designed sizes about the work area's centre: scaling (run_modal) keeps the centre and
  // makes the whole work area of the maximised screen.
  int x, y, w, h;
  Fl::screen_work_area(x, y, w, h);
  const int cx = x + w / 2, cy = y + h / 2;
  if (wide_desktop) {
    maximised = false;
    resize(cx - 808 / 2, cy - 580 / 2, 808, 580);
  } else {
    // FLTK 1.3 has no maximised state: the window takes the whole work area.
    maximised = true;
    const int dw = scale::designed(w), dh = scale::designed(h);
    if (dw == w && dh == h)
      resize(x, y, w, h);
    else
      resize(cx - dw / 2, cy - dh / 2, dw, dh);
  }
  size_range(this->w(), this->h(), this->w(), this->h());
}

void Tendebildfrm::timer_cb(void* self) { static_cast<Tendebildfrm*>(self)->Timer1Timer(); }

void Tendebildfrm::Timer1Timer() { hide(); }

int Tendebildfrm::handle(int event) {
  // The screen cannot be closed early: keys do nothing.
  if (event == FL_KEYDOWN || event == FL_KEYUP || event == FL_SHORTCUT) return 1;
  return Fl_Double_Window::handle(event);
}

void FltkUi::show_closing_screen(const ClosingScreen& s) {
  Tendebildfrm form(s);
  fltk_ui::run_modal(&form);
}
