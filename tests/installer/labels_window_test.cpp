// Every window, shared or of a subsystem, shows an "@" in a catalogue text or a file name as it
// is: FLTK reads a lone "@" in a label as the start of a drawn symbol.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/windows/datensicher.h"
#include "backup/windows/datensicherlw.h"
#include "backup/windows/inputzeiglws.h"
#include "installer/windows/fltk_program_ui.h"
#include "installer/windows/setupunit.h"
#include "installer/windows/setupzeiglws.h"
#include "runtime/windows/endebild.h"
#include "runtime/windows/frage.h"
#include "runtime/windows/hilfe.h"
#include "runtime/windows/info.h"
#include "tests/support/test_drives.h"
#include "viewer/windows/btab.h"

namespace {

// The address holds a single "@"; `drawn` is the same text as a label must carry it, since FLTK
// draws "@@" as one "@".
const std::string given = "Fragen an hilfe@telmor.example";
const std::string drawn = "Fragen an hilfe@@telmor.example";

// The labels of every widget inside `g`, groups included; the window's own caption is no label.
void collect_labels(Fl_Group* g, std::vector<std::string>& out) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    // A widget without a label returns null, from which no string may be built.
    if (w->label() != nullptr) out.emplace_back(w->label());
    if (Fl_Group* inner = w->as_group()) collect_labels(inner, out);
  }
}

// Reads the signs in pairs from the left: "a@@b" holds none alone, "a@b" and a final "@" do, and
// in "@@@" the third is left over.
bool holds_lone_at(const std::string& label) {
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '@') continue;
    if (i + 1 == label.size() || label[i + 1] != '@') return true;
    // Steps over the second sign of a pair, which would otherwise be taken as the start of a new
    // one.
    ++i;
  }
  return false;
}

// The window is made by a function so that each form is built in its own turn and destroyed before
// the next.
struct Case {
  const char* window;
  int texts;  // labels that show the given text
  std::function<std::unique_ptr<Fl_Window>()> build;
};

// Each window is filled with the address and its labels are then checked twice: no label may hold
// a lone "@", and the doubled form must appear in the expected number of labels. The count matters
// because a window that dropped the text would pass the first check.
TEST(Labels, EveryWindowDrawsAnAtSignAsTyped) {
  TempDrives drives{"C"};
  FltkProgramUi fltk;
  fltk.install();
  const Case cases[] = {
      {"information window", 3,
       [] {
         InfoWindow w;
         // The caption is set as well but not counted: collect_labels starts with the children, so
         // three of the four texts remain.
         w.caption = given;
         w.text = w.cancel_caption = w.help_caption = given;
         return std::make_unique<Tinfofrm>(w);
       }},
      {"question window", 5,
       [] {
         QuestionWindow w;
         w.text = w.yes_caption = w.no_caption = w.cancel_caption = w.help_caption = given;
         return std::make_unique<Tfragefrm>(w);
       }},
      {"help window", 2,
       [] {
         HelpWindow w;
         w.lines[0] = given;
         w.close_caption = given;
         return std::make_unique<Thilfefrm>(w);
       }},
      {"closing screen", 1,
       [] {
         ClosingScreen s;
         s.label1 = given;
         return std::make_unique<Tendebildfrm>(s);
       }},
      {"backup window", 3,
       [] {
         BackupWindow w;
         w.label1 = w.label4 = given;
         auto form = std::make_unique<Tdatensicherfrm>(w, nullptr);
         form->Timer1Timer();
         // Adds the third text to the two labels set above.
         form->show_progress(50, given);
         return form;
       }},
      {"drive entry", 2,
       [] {
         DriveEntryWindow w;
         w.label1 = w.cancel_caption = given;
         return std::make_unique<Tdatensicherlwfrm>(w);
       }},
      {"backup drive choice", 3,
       [] {
         DriveChoiceWindow w;
         w.label1 = given;
         // Two items and the label above them make the three texts expected.
         w.items = {given, given};
         return std::make_unique<Tinputzeiglwsfrm>(w);
       }},
      {"setup drive choice", 3,
       [] {
         DriveChoiceWindow w;
         w.label1 = given;
         w.items = {given, given};
         return std::make_unique<Tsetupzeiglwsfrm>(w);
       }},
      {"table viewer", 3,
       [] {
         TableViewerWindow v;
         v.window_width = 800;
         v.window_height = 600;
         v.close_caption = v.print_caption = v.help_caption = given;
         return std::make_unique<Tbtabfrm>(v);
       }},
      {"setup window status line", 1,
       [&fltk] {
         auto form = std::make_unique<Tsetupfrm>();
         // The status text goes through the installed interface and not the form's constructor, so
         // the form must exist first.
         fltk.set_status(given);
         return form;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const std::unique_ptr<Fl_Window> form = c.build();
    std::vector<std::string> labels;
    collect_labels(form.get(), labels);
    int shown = 0;
    for (const std::string& l : labels) {
      EXPECT_FALSE(holds_lone_at(l)) << l;
      // Adds one for each label that contains the text, even if more stands around it.
      shown += l.find(drawn) != std::string::npos;
    }
    EXPECT_EQ(shown, c.texts);
  }
  // Taken out before the local object ends, so that no later test reaches it.
  FltkProgramUi::uninstall();
}

}  // namespace
