// The setup window Tsetupfrm and the FltkUi members that reach its controls.
#include "installer/windows/setupunit.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_utf8.h>

#include <string>

#include "installer/drive_scan.h"
#include "installer/drive_table_text.h"
#include "installer/install_run.h"
#include "installer/setup_start.h"
#include "installer/windows/fltk_setup_ui.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "runtime/windows/buttons.h"
#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/pictures.h"
#include "runtime/windows/scale.h"
#include "runtime/windows/window_frame.h"
#include "runtime/windows/window_keys.h"

namespace {

const Fl_Color navy = fl_rgb_color(0, 0, 128);

Tsetupfrm* the_form = nullptr;

// How often the window looks for the drive scan's answers while it waits for the person.
constexpr double scan_poll_seconds = 0.02;

// Upper case of every character FLTK knows a capital for (umlauts included).
std::string upper_utf8(const char* text, int length) {
  std::string out;
  const char* p = text;
  const char* end = text + length;
  while (p < end) {
    int len = 0;
    unsigned ucs = fl_utf8decode(p, end, &len);
    if (len <= 0) len = 1;
    char buf[8];
    int n = fl_utf8encode(static_cast<unsigned>(fl_toupper(ucs)), buf);
    out.append(buf, n);
    p += len;
  }
  return out;
}

Tsetupfrm* form_of(Fl_Widget* w) { return static_cast<Tsetupfrm*>(w->window()); }

}  // namespace

UpperCaseInput::UpperCaseInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}

int UpperCaseInput::handle(int event) {
  const bool typed = event == FL_KEYBOARD && Fl::event_length() > 0 &&
                     static_cast<unsigned char>(Fl::event_text()[0]) >= 0x20 &&
                     Fl::event_text()[0] != 0x7f &&
                     !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META));
  if ((typed || event == FL_PASTE) && Fl::event_length() > 0) {
    const std::string upper = upper_utf8(Fl::event_text(), Fl::event_length());
    if (upper != std::string(Fl::event_text(), Fl::event_length())) {
      replace(position(), mark(), upper.c_str(), static_cast<int>(upper.size()));
      return 1;
    }
  }
  const int used = Fl_Input::handle(event);
  fltk_ui::keep_application_cursor(this, event);
  return used;
}

void UpperCaseInput::draw() {
  if (Fl::focus() == this || mark() == position()) return Fl_Input::draw();
  // FLTK paints a selection only in the focused field: let it believe so for this one drawing.
  // No focus events are sent and nothing else runs meanwhile.
  Fl_Widget* focused = Fl::focus_;
  Fl::focus_ = this;
  Fl_Input::draw();
  Fl::focus_ = focused;
}

PlainLabel::PlainLabel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
  clear_flag(SHORTCUT_LABEL);
  box(FL_NO_BOX);
  align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
}

void PlainLabel::set_text(const std::string& cp1252_text) {
  copy_label(label_text(cp1252_text).c_str());
  redraw();
}

Tsetupfrm::Tsetupfrm() : Fl_Double_Window(client_width, client_height) {
  label("Installationsprogramm für TELMOR Quendora");
  size_range(client_width, client_height, client_width, client_height);  // fixed border
  labelsize(font_size::pt8);
  // The close box and Escape leave like "Abbrechen", and not at all once the run has begun.
  callback([](Fl_Widget* w, void*) {
    auto* form = static_cast<Tsetupfrm*>(w);
    if (form->k_esc->active()) form->k_escClick();
  });

  Label1 = new PlainLabel(363, 248, 173, 13);
  Label1->labelsize(font_size::pt8);
  Label1->set_text(cp1252("Fischzucht-Bestandsführung"));

  Label5 = new PlainLabel(8, 280, 513, 25);
  Label5->labelfont(FL_HELVETICA_BOLD);
  Label5->labelsize(font_size::pt10);
  Label5->labelcolor(navy);

  k_ok = new EnterButton(96, 336, 113, 33, "OK");
  k_ok->labelsize(font_size::pt8);
  k_ok->callback([](Fl_Widget* b, void*) { form_of(b)->k_okClick(); });

  k_esc = new Fl_Button(280, 335, 113, 33, "Abbrechen");
  k_esc->labelsize(font_size::pt8);
  k_esc->image(cancel_symbol());
  // FLTK draws a button's image unchanged when the button is disabled: give it a faded copy.
  if (cancel_symbol() != nullptr) {
    faded_cancel_ = cancel_symbol()->copy();
    faded_cancel_->inactive();
    k_esc->deimage(faded_cancel_);
  }
  k_esc->align(FL_ALIGN_IMAGE_NEXT_TO_TEXT);
  k_esc->shortcut(FL_Escape);
  k_esc->callback([](Fl_Widget* b, void*) { form_of(b)->k_escClick(); });

  Edit1 = new UpperCaseInput(312, 216, 25, 21);
  Edit1->textsize(font_size::pt8);
  Edit1->value("C");
  // Where each drive letter is: the windows speak of drives, the person's files are folders.
  Edit1->copy_tooltip(utf8_label_text(drive_table_tooltip()).c_str());

  Label2 = new Fl_Box(24, 216, 281, 41,
                      "Bitte geben Sie das Festplattenlaufwerk an, auf dem TELMOR installiert "
                      "werden soll; i.a. \"c\"");
  Label2->box(FL_NO_BOX);
  Label2->labelsize(font_size::pt10);
  Label2->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT | FL_ALIGN_WRAP);

  Image1 = new Fl_Box(368, 16, 169, 225);
  Image1->box(FL_NO_BOX);
  if (Fl_Image* picture = setup_picture()) {
    picture_ = fit_picture(picture, Image1->w(), Image1->h());
    Image1->image(picture_);
    if (picture_ == picture) picture_ = nullptr;  // shared: not ours to delete
  }
  end();

  fltk_ui::centre(this);
  scale::scale_window(this);
  the_form = this;
}

Tsetupfrm::~Tsetupfrm() {
  Fl::remove_timeout(activate_timer, this);
  Fl::remove_timeout(scan_timer, this);
  if (the_form == this) the_form = nullptr;
  Image1->image(nullptr);
  delete picture_;
  k_esc->deimage(nullptr);
  delete faded_cancel_;
}

Tsetupfrm* Tsetupfrm::current() { return the_form; }

int Tsetupfrm::handle(int event) {
  // Activation runs once, from the event loop after the window has come up, so that the drive
  // choice window can open over it.
  if (event == FL_SHOW) apply_frame(this, Frame::main);
  if (event == FL_SHOW && !activated_) {
    activated_ = true;
    Fl::add_timeout(0.0, activate_timer, this);
  }
  if (window_keys::enter_on_focused_button(this, event)) return 1;
  return Fl_Double_Window::handle(event);
}

void Tsetupfrm::activate_timer(void* self) { static_cast<Tsetupfrm*>(self)->FormActivate(); }

void Tsetupfrm::FormActivate() {
  if (!begin_setup_form_activate()) return ok_after_scan();
  // The person may type while the drives are looked at.
  Edit1->clear_changed();
  fltk_ui::focus_field(Edit1);
  Fl::add_timeout(scan_poll_seconds, scan_timer, this);
}

void Tsetupfrm::scan_timer(void* self) {
  if (!drive_scan_done(0)) {
    Fl::repeat_timeout(scan_poll_seconds, scan_timer, self);
    return;
  }
  auto* form = static_cast<Tsetupfrm*>(self);
  // A person who went on to a button while the drives were looked at keeps it: the Enter or
  // Space meant for the button must not land in the letter field.
  Fl_Widget* moved_to = Fl::focus();
  if (moved_to == form->Edit1 || moved_to == nullptr || moved_to->window() != form) moved_to = nullptr;
  end_setup_form_activate(form->Edit1->changed() != 0);
  if (moved_to != nullptr) moved_to->take_focus();
  form->ok_after_scan();
}

void Tsetupfrm::k_okClick() {
  // OK (or Enter) before the drives have all answered waits for them, at most the scan's bound,
  // and then goes with the letter the field holds: the proposal is made before anything is run.
  if (Fl::has_timeout(activate_timer, this) || Fl::has_timeout(scan_timer, this)) {
    if (!ok_waiting_) ui().note("OK pressed while the drives are looked at: it waits for the scan");
    ok_waiting_ = true;
    return;
  }
  ::k_okClick();
}

void Tsetupfrm::ok_after_scan() {
  if (!ok_waiting_) return;
  ok_waiting_ = false;
  ::k_okClick();
}

void Tsetupfrm::k_escClick() {
  ok_waiting_ = false;
  Fl::remove_timeout(activate_timer, this);
  Fl::remove_timeout(scan_timer, this);
  abandon_drive_scan();
  hide();
}

void FltkSetupUi::set_status(const std::string& text) {
  if (Tsetupfrm* f = Tsetupfrm::current()) f->Label5->set_text(text);
}

std::string FltkSetupUi::setup_letter() {
  Tsetupfrm* f = Tsetupfrm::current();
  return f ? cp1252(f->Edit1->value()) : std::string();
}

void FltkSetupUi::set_setup_letter(const std::string& text) {
  if (Tsetupfrm* f = Tsetupfrm::current()) f->Edit1->value(fltk_ui::u8(text).c_str());
}

void FltkSetupUi::focus_setup_letter() {
  if (Tsetupfrm* f = Tsetupfrm::current()) fltk_ui::focus_field(f->Edit1);
}

void FltkSetupUi::hide_setup_prompt() {
  if (Tsetupfrm* f = Tsetupfrm::current()) {
    f->Label2->hide();
    f->Edit1->hide();
  }
}

void FltkSetupUi::disable_setup_buttons() {
  if (Tsetupfrm* f = Tsetupfrm::current()) {
    f->k_esc->deactivate();
    f->k_ok->deactivate();
  }
}

std::string FltkSetupUi::setup_caption() {
  Tsetupfrm* f = Tsetupfrm::current();
  return f ? cp1252(f->label()) : std::string();
}
