// Question window Tfragefrm and FltkUi::show_question_window.
#include "runtime/windows/frage.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include "runtime/windows/fltk_ui.h"
#include "runtime/windows/fonts.h"
#include "runtime/windows/label_text.h"
#include "runtime/windows/pictures.h"
#include "runtime/windows/window_keys.h"

namespace {

// Asks a question in a modal window and hands the answer back as a WindowResult. The constructor
// builds the widgets from the QuestionWindow; each answer button stores its result and hides the
// window, which ends run_modal, and show_question_window then reads the result from the form. Help
// is no answer: it runs the caller's function and leaves the window open. Showing the window,
// returning from help and regaining the keyboard all go through FormActivate, which puts the focus
// on the default answer.
Tfragefrm* form_of(Fl_Widget* b) { return static_cast<Tfragefrm*>(b->window()); }

// The new button joins the window only because FLTK adds widgets to the group under construction,
// so this must be called before end().
Fl_Button* make_button(int x, const std::string& caption) {
  auto* b = new Fl_Button(x, 88, 113, 33);
  b->copy_label(label_text(caption).c_str());
  b->labelsize(font_size::pt8);
  return b;
}

}  // namespace

Tfragefrm::Tfragefrm(const QuestionWindow& w) : Fl_Double_Window(621, 131) {
  copy_label(fltk_ui::u8(w.caption).c_str());
  color(FL_BACKGROUND_COLOR);
  size_range(621, 131, 621, 131);
  callback([](Fl_Widget*, void*) {});  // no title-bar buttons

  Label1 = new Fl_Box(56, 16, 537, 49);
  Label1->copy_label(label_text(w.text).c_str());
  Label1->labelfont(FL_HELVETICA);
  Label1->labelsize(font_size::pt11);
  Label1->labelcolor(FL_BLACK);
  // Long questions wrap inside the 537 by 49 box; lines that do not fit are cut off.
  Label1->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP | FL_ALIGN_CLIP);

  button_ja = make_button(32, w.yes_caption);
  button_ja->callback([](Fl_Widget* b, void*) { form_of(b)->button_jaClick(); });
  button_nein = make_button(176, w.no_caption);
  button_nein->callback([](Fl_Widget* b, void*) { form_of(b)->button_neinClick(); });
  button_esc = make_button(320, w.cancel_caption);
  // Its symbol: a cross that FLTK greys out by itself while the button is disabled.
  button_esc->image(cancel_symbol());
  button_esc->align(FL_ALIGN_IMAGE_NEXT_TO_TEXT);
  button_esc->callback([](Fl_Widget* b, void*) { form_of(b)->button_escClick(); });
  if (!w.cancel_enabled) button_esc->deactivate();
  button_Hilfe = make_button(464, w.help_caption);
  button_Hilfe->callback([](Fl_Widget* b, void*) { form_of(b)->button_HilfeClick(); });
  if (!w.help_enabled) button_Hilfe->deactivate();

  Image1 = new Fl_Box(0, 0, 65, 105);
  Image1->box(FL_NO_BOX);
  Image1->image(question_picture());

  end();
  // The picture lies beneath the texts that run over its right and lower part.
  insert(*Image1, 0);
  default_yes_ = w.default_yes;
  on_help_ = w.on_help;
  before_show = w.before_show;
}

void Tfragefrm::show() {
  Fl_Double_Window::show();
  FormActivate();
}

void Tfragefrm::button_jaClick() {
  result = WindowResult::yes;
  hide();
}

void Tfragefrm::button_neinClick() {
  result = WindowResult::no;
  hide();
}

void Tfragefrm::button_escClick() {
  result = WindowResult::cancel;
  hide();
}

void Tfragefrm::button_HilfeClick() {
  // Calling an empty std::function throws, so without a help function the click does nothing.
  if (!on_help_) return;
  on_help_();
  // The help window has closed: this window is active again.
  if (shown()) FormActivate();
}

void Tfragefrm::FormActivate() { (default_yes_ ? button_ja : button_nein)->take_focus(); }

int Tfragefrm::handle(int event) {
  // Taking the event here keeps FLTK from choosing the widget itself: the focus returns to the
  // default answer, not to the button last used.
  if (event == FL_FOCUS) {
    FormActivate();
    return 1;
  }
  if (window_keys::handle_message_keys(this, event, button_esc, default_yes_ ? button_ja : button_nein,
                                       [this] { button_HilfeClick(); }))
    return 1;
  return Fl_Double_Window::handle(event);
}

// The result starts as cancel, so a window hidden without an answer reports cancel. before_show
// runs after centring and before the window appears.
WindowResult FltkUi::show_question_window(const QuestionWindow& w) {
  Tfragefrm form(w);
  fltk_ui::centre(&form);
  if (form.before_show) form.before_show();
  fltk_ui::run_modal(&form);
  return form.result;
}
