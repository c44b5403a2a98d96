// The command line of telmor-setup, the run log and its Ui decorator, and the unattended Ui.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/run_log.h"
#include "installer/setup_options.h"
#include "installer/unattended_ui.h"
#include "platform/log_file.h"
#include "runtime/run_state.h"
#include "runtime/text.h"
#include "runtime/utilities.h"
#include "platform/system.h"
#include "tests/support/scripted_ui.h"

namespace {

// The arguments as one line, for the trace of a table row.
std::string command_line(const std::vector<std::string>& args) {
  // Each argument is followed by a blank, so {"--drive", ""} shows as "--drive" and two blanks,
  // and an empty command line gives an empty trace.
  std::string line;
  for (const auto& a : args) line += a + " ";
  return line;
}

// One row: the arguments, then what the parsed options must hold. The medium comes last with a
// default, so rows that do not concern it can leave it out.
struct OptionCase {
  std::vector<std::string> args;
  std::string drive, log;
  bool unattended;
  bool refused;
  std::string medium = "";
};

TEST(SetupOptions, ReadsTheCommandLineAndRefusesWhatItCannotUse) {
  // The columns are arguments, drive, log, unattended, refused and, where given, medium. A drive
  // letter is expected in upper case however it was typed, so "d" and "--drive=c" come back as "D"
  // and "C".
  const OptionCase cases[] = {
      {{}, "", "", false, false},
      {{"--drive", "d"}, "D", "", false, false},
      {{"--drive", "Z", "--log", "/tmp/x.log"}, "Z", "/tmp/x.log", false, false},
      {{"--unattended", "--drive", "C"}, "C", "", true, false},
      {{"--unattended"}, "", "", true, true},           // no drive to install on
      {{"--drive", "DE"}, "", "", false, true},
      {{"--drive", "4"}, "", "", false, true},
      {{"--drive", ""}, "", "", false, true},
      {{"--drive", "ä"}, "", "", false, true},
      {{"--drive"}, "", "", false, true},
      {{"--log"}, "", "", false, true},
      {{"--log", ""}, "", "", false, true},
      {{"--silent"}, "", "", false, true},
      {{"C"}, "", "", false, true},
      {{"--drive", "C", "extra"}, "C", "", false, true},
      // GNU forms: the value after "=", "--" ending the options, a value that looks like one.
      {{"--drive=c", "--log=/tmp/a=b.log"}, "C", "/tmp/a=b.log", false, false},
      {{"--unattended", "--drive=C", "--"}, "C", "", true, false},
      {{"--log", "--drive"}, "", "--drive", false, false},
      {{"--medium", "/media/cdrom"}, "", "", false, false, "/media/cdrom"},
      {{"--medium=../medium", "--drive", "D"}, "D", "", false, false, "../medium"},
      {{"--medium="}, "", "", false, true},
      {{"--medium"}, "", "", false, true},
      {{"--drive="}, "", "", false, true},
      {{"--drive=CD"}, "", "", false, true},
      {{"--unattended=yes", "--drive", "C"}, "", "", false, true},
      {{"--help=all"}, "", "", false, true},
      {{"--", "--drive", "C"}, "", "", false, true},    // after "--" nothing is an option
      {{"-"}, "", "", false, true},
      {{"-d", "C"}, "", "", false, true},
      {{"--drive", "C", "--", "extra"}, "C", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    const SetupOptions o = parse_setup_options(c.args);
    // A non-empty error is the one sign of a refusal. Comparing it with the column as two bools
    // catches both a bad line let through and a good one turned down.
    EXPECT_EQ(!o.error.empty(), c.refused) << o.error;
    // The other fields are compared only after a successful parse. The "C" in the row for
    // {"--drive", "C", "extra"} is therefore not checked.
    if (c.refused) continue;
    EXPECT_EQ(o.drive, c.drive);
    EXPECT_EQ(o.log, c.log);
    EXPECT_EQ(o.unattended, c.unattended);
    EXPECT_EQ(o.medium, c.medium);
  }
}

TEST(SetupOptions, HelpAndVersionNeedNothingElse) {
  EXPECT_TRUE(parse_setup_options({"--help"}).help);
  EXPECT_TRUE(parse_setup_options({"-h"}).help);
  // --unattended without a drive is refused in the table above. Together with --version it must
  // pass, because nothing gets installed.
  EXPECT_TRUE(parse_setup_options({"--unattended", "--version"}).error.empty());
  // Ties the usage text to the parser: an option dropped from the help or renamed there fails here
  // under its own name.
  for (const char* option : {"--medium", "--drive", "--log", "--unattended", "--help", "--version"})
    EXPECT_NE(setup_usage().find(option), std::string::npos) << option;
}

TEST(SetupOptions, VerifyRepairAndUninstallNeedADriveAndExcludeEachOther) {
  struct Case {
    std::vector<std::string> args;
    // In an accepted row, none means that no task option was given, which is the ordinary
    // installation.
    Maintenance task;
    bool refused;
  };
  // Only two different tasks conflict; --verify given twice is still one task and passes. --verify
  // alone is refused for want of a drive, and "--verify=yes" because the option takes no value.
  const Case cases[] = {
      {{"--verify", "--drive", "d"}, Maintenance::verify, false},
      {{"--repair", "--drive=D", "--medium", "/media/cdrom"}, Maintenance::repair, false},
      {{"--uninstall", "--drive", "D", "--log", "/tmp/u.log"}, Maintenance::uninstall, false},
      {{"--verify", "--verify", "--drive", "D"}, Maintenance::verify, false},
      {{"--verify"}, Maintenance::none, true},
      {{"--repair", "--uninstall", "--drive", "D"}, Maintenance::none, true},
      {{"--verify=yes", "--drive", "D"}, Maintenance::none, true},
      {{"--drive", "D"}, Maintenance::none, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(command_line(c.args));
    const SetupOptions o = parse_setup_options(c.args);
    EXPECT_EQ(!o.error.empty(), c.refused) << o.error;
    // The task is compared only in accepted rows, so the none in the refused ones is a filler.
    if (!c.refused) EXPECT_EQ(o.task, c.task);
  }
  // Besides the options, the help must name the checksum file and the environment variable.
  for (const char* option : {"--verify", "--repair", "--uninstall", "SHA256SUMS", "TELMOR_TRUSTED_KEYS"})
    EXPECT_NE(setup_usage().find(option), std::string::npos) << option;
}

TEST(SetupOptions, AUsageErrorIsOneLineAndWhereTheHelpIs) {
  // The error itself is the bare message. setup_usage_error puts the program name before it and
  // the line end and the hint to --help after it, so a message that brought its own prefix or
  // newline would show up twice here.
  const std::string error = parse_setup_options({"--drive=12"}).error;
  EXPECT_EQ(setup_usage_error(error),
            "telmor-setup: --drive takes one letter, not '12'\n"
            "Try 'telmor-setup --help' for more information.\n");
}

// Gives each test a directory of its own, named after the process and the test, so that test
// processes running side by side do not write into each other's logs.
class TempLog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("telmor-log-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run whose process number has come round again may have left files here; old log
    // lines would upset the line counts. Removing a directory that is not there is no error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Returns the lines without their newlines. A last line that lacks its newline still counts as a
  // line, so a torn tail is visible to the tests; a file that cannot be opened gives an empty
  // list.
  static std::vector<std::string> lines_of(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The line without its "yyyy-mm-dd hh:mm:ss " time.
  static std::string body(const std::string& line) { return line.size() > 20 ? line.substr(20) : ""; }

  std::filesystem::path dir_;
};

TEST_F(TempLog, AppendsToAnExistingLogAndRefusesLinksFifosAndFolders) {
  const std::string log = path("run.log");
  { std::ofstream(log) << "earlier run\n"; }
  std::string error;
  int fd = platform::open_log_file(log, error);
  // The opener returns a descriptor, or -1 with the reason in error. The test stops here on
  // failure, as the rest needs a real descriptor.
  ASSERT_GE(fd, 0) << error;
  {
    // The inner scope ends the RunLog before the file is read back.
    RunLog run(fd);
    // A line break inside the text must come out as " / ", so that one write stays one line of the
    // log. That is why two lines in all are expected below.
    run.write("first\nsecond");
    EXPECT_TRUE(run.healthy());
  }
  const auto lines = lines_of(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "earlier run");
  EXPECT_EQ(body(lines[1]), "first / second");
  // In "yyyy-mm-dd hh:mm:ss" index 4 is the first dash and index 13 the first colon. This checks
  // the shape of the time without depending on the clock.
  EXPECT_EQ(lines[1][4], '-');
  EXPECT_EQ(lines[1][13], ':');

  // A link planted where the log goes must not redirect it, not even to a missing file.
  std::filesystem::create_symlink(path("elsewhere"), path("link.log"));
  // Opening a FIFO for writing normally waits for a reader. None exists here, so an opener that
  // does not guard against this would hang the test instead of failing it.
  mkfifo(path("fifo.log").c_str(), 0600);
  std::filesystem::create_directory(path("folder.log"));
  // The last name lies in a folder that does not exist: the opener must report that and not create
  // the folder.
  for (const char* name : {"link.log", "fifo.log", "folder.log", "missing/run.log"}) {
    SCOPED_TRACE(name);
    // Emptied for each name, or the message of the one before would satisfy the check below.
    error.clear();
    EXPECT_EQ(platform::open_log_file(path(name), error), -1);
    EXPECT_FALSE(error.empty());
  }
  // The link's target does not exist, so an open that followed the link with permission to create
  // would have made it.
  EXPECT_FALSE(std::filesystem::exists(path("elsewhere")));
}

// A disk that fills while a line is written: the part that arrived stays (cutting it away could
// take another run's line), and the next line begins on a line of its own; a tail that an earlier
// run left torn is ended first. The file size limit stands in for the full disk.
TEST_F(TempLog, ATornLineIsEndedBeforeTheNext) {
  const std::string log = path("run.log");
  // Written without a newline, as a run that stopped in mid-line leaves it.
  const std::string torn = "2026-01-01 00:00:00 start: telmor-setup, torn";
  { std::ofstream(log) << torn; }
  std::string error;
  RunLog run(platform::open_log_file(log, error));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write over the limit fail with an
  // error that the log can handle.
  signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Of the 30 bytes, one goes to the newline that ends the torn tail and 20 to the time with its
  // blank, which leaves room for 9 of the 40 x. Only the soft limit is lowered, so it can be
  // raised again without special rights.
  small.rlim_cur = torn.size() + 30;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because the limit holds for every file of the process,
  // including a test report redirected to a file.
  const bool long_line = run.write(std::string(40, 'x'));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(long_line);
  EXPECT_EQ(run.lost_lines(), 1);
  // The size stands exactly at the limit: what arrived was neither cut away nor added to.
  EXPECT_EQ(std::filesystem::file_size(log), torn.size() + 30);
  EXPECT_TRUE(run.write("next"));
  const auto lines = lines_of(log);
  // The old torn line, the new one cut after 9 x, and "next". Without the newline written before
  // it, "next" would hang on the cut line and the count would be two.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], torn);
  EXPECT_EQ(body(lines[2]), "next");
}

// Two runs share a log: one run's write stops part-way (the disk filled) just after the other
// run appended its line. Before, the torn write cut the file back to its size before the write,
// and the other run's line went with it.
int other_run_fd = -1;
// Kept at namespace scope, like the descriptor, because a signal handler is handed nothing but the
// signal number.
rlimit usual_fsize{};
// A complete line with its newline. The handler writes sizeof minus one bytes to leave out the
// terminating zero.
const char other_line[] = "2026-01-01 00:00:01 the other run's line\n";
// Runs inside the failing write call of the first run. It has to lift the limit first, or its own
// write would fail as well.
void other_run_appends(int) {
  // Between the torn write's two parts: the disk has room again for the other run.
  setrlimit(RLIMIT_FSIZE, &usual_fsize);
  (void)!write(other_run_fd, other_line, sizeof other_line - 1);
}

TEST_F(TempLog, ATornWriteNeverRemovesAnotherRunsLine) {
  const std::string log = path("run.log");
  { std::ofstream(log) << "2026-01-01 00:00:00 first\n"; }
  std::string error;
  const int fd = platform::open_log_file(log, error);
  // The same file opened a second time gives the other run a descriptor of its own, as a separate
  // process would have.
  other_run_fd = platform::open_log_file(log, error);
  ASSERT_GE(fd, 0);
  ASSERT_GE(other_run_fd, 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Has to be set before the limit drops, since the handler restores from it.
  usual_fsize = saved;
  rlimit small = saved;
  // The append is 41 bytes, 40 x and a newline. Ten fit below the limit, and the attempt to write
  // the remaining 31 raises the signal.
  small.rlim_cur = std::filesystem::file_size(log) + 10;
  // The first part of the write fills the file to the limit; the second fails with SIGXFSZ,
  // whose handler is the other run appending.
  signal(SIGXFSZ, other_run_appends);
  // The limit drops only after the handler is installed; the other way round, a write in between
  // could end the process.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Goes beneath RunLog, so no time is added and the newline has to be part of the text.
  EXPECT_FALSE(platform::append_to_log(fd, std::string(40, 'x') + "\n"));
  // The handler has normally raised the limit already. This covers a run in which the signal did
  // not come.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_DFL);
  std::ifstream in(log);
  // The extra parentheses round the first iterator keep the compiler from reading this line as a
  // function declaration.
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searched for in the whole text and not line by line, as the other run's line may directly
  // follow the ten x on the same line.
  EXPECT_NE(all.find(other_line), std::string::npos) << all;
  // rfind with start position 0 can match only at the very beginning, so this asks whether the
  // file still starts with the first line.
  EXPECT_EQ(all.rfind("2026-01-01 00:00:00 first\n", 0), 0u) << all;
  platform::close_log_file(fd);
  platform::close_log_file(other_run_fd);
}

// The letter comes from the caller and not from the caption, so "Frage" with 'F' gives F9910 and
// "Fehler" with 'E' gives E9409. The parentheses must hold digits: "(x1)", "()" and a caption
// without parentheses all give an empty reference.
TEST(RunLogText, CatalogueReferencesComeFromNumberedCaptions) {
  EXPECT_EQ(catalogue_reference('I', "Information  (32)"), "I32");
  EXPECT_EQ(catalogue_reference('E', "Fehler  (9409)"), "E9409");
  EXPECT_EQ(catalogue_reference('F', "Frage (9910)"), "F9910");
  EXPECT_EQ(catalogue_reference('I', "Information"), "");
  EXPECT_EQ(catalogue_reference('I', "Hinweis (x1)"), "");
  EXPECT_EQ(catalogue_reference('I', "()"), "");
}

// For exit status 0, run_ok decides between installed and cancelled. Statuses 1 and 2 have fixed
// outcomes, checked here with run_ok at 0 to show that they are not taken for a cancelled run.
TEST(RunLogText, TheOutcomeFollowsTheRunState) {
  rs().run_ok = 1;
  EXPECT_EQ(run_outcome(0), "installed (I32)");
  rs().run_ok = 0;
  EXPECT_EQ(run_outcome(0), "Installation abgebrochen");
  EXPECT_EQ(run_outcome(2), "fatal stop");
  EXPECT_EQ(run_outcome(1), "start refused");
  EXPECT_EQ(end_line("fatal stop", 2), "end: fatal stop, exit status 2");
}

TEST_F(TempLog, LoggingUiRecordsEveryShownTextWithItsAnswerInOrder) {
  std::string error;
  RunLog run(platform::open_log_file(path("run.log"), error));
  ScopedScriptedUi scripted;
  LoggingUi logging(scripted.ui, run, true);

  // The answers are laid down by kind of window before any window is shown; the decorator must
  // hand them back unchanged and log them.
  scripted.ui.answer("info", WindowResult::cancel);
  scripted.ui.answer("question", WindowResult::no);
  scripted.ui.answer("drive_entry", WindowResult::ok, 0, "F");
  logging.set_status("stamm.dat wird kopiert");
  InfoWindow info;
  info.caption = "Information  (9403)";
  // Window texts are in Windows-1252, while the log is expected in UTF-8. The umlaut checks that
  // the decorator converts on the way.
  info.text = cp1252("Bitte Datenträger in Laufwerk C einlegen");
  info.cancel_enabled = true;
  EXPECT_EQ(logging.show_info_window(info), WindowResult::cancel);
  QuestionWindow question;
  question.caption = "Frage  (9910)";
  question.text = "Anderes Laufwerk?";
  EXPECT_EQ(logging.show_question_window(question), WindowResult::no);
  DriveEntryWindow entry;
  entry.label1 = "Laufwerk:";
  // Returns whether the typed letter is accepted; the scripted answer "F" is.
  entry.on_ok = [](const std::string& typed) { return typed == "F"; };
  logging.show_drive_entry(entry);
  logging.message_box("Installation abgebrochen");

  // The RunLog is still open here, so each line must have reached the file by the time its call
  // returned.
  const auto lines = lines_of(path("run.log"));
  std::vector<std::string> bodies;
  for (const auto& l : lines) bodies.push_back(body(l));
  const std::vector<std::string> expected = {
      "status: stamm.dat wird kopiert",
      "information I9403 [Information  (9403)]: Bitte Datenträger in Laufwerk C einlegen -> cancel",
      "question F9910 [Frage  (9910)]: Anderes Laufwerk? (default no) -> no",
      "drive entry: Laufwerk: (proposal \"\") -> \"F\"",
      "message box: Installation abgebrochen -> OK",
  };
  // Comparing the whole list checks the order as well and rules out extra lines.
  EXPECT_EQ(bodies, expected);
  // The windows behind the log saw the same calls.
  EXPECT_EQ(scripted.ui.of_kind("info").size(), 1u);
  EXPECT_TRUE(scripted.ui.saw("message_box", "Installation abgebrochen"));
}

TEST_F(TempLog, LoggingUiNamesTheSetPickedInTheTableViewer) {
  std::string error;
  RunLog run(platform::open_log_file(path("run.log"), error));
  UnattendedUi unattended;
  LoggingUi logging(unattended, run, false);
  TableViewerWindow w;
  w.caption = "Datensicherungen";
  // Row 0 holds the headings, so row 2 is the set "2" of 03.04.2026, as the log line names it.
  w.cells = {{"Nr", "Datum"}, {"1", "01.02.2026"}, {"2", "03.04.2026"}, {"3", "05.06.2026"}};
  w.current_row = 2;
  int chosen = 0;
  // The sign records how the choice was made: 2 means row 2 by Enter, -2 the same row by other
  // means.
  w.on_choose = [&chosen](int row, bool by_enter) {
    chosen = by_enter ? row : -row;
    return true;
  };
  logging.show_table_viewer(w);
  EXPECT_EQ(chosen, 2);  // the row the viewer starts on, taken as by Enter
  const auto lines = lines_of(path("run.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(body(lines[1]), "set choice: -> row 2: 2 03.04.2026");
}

// A refused start folder is named as it is on disk, also where Windows-1252 cannot write it: on
// stdout and stderr of an unattended run and in the log. Before, its characters became "?".
TEST_F(TempLog, AHostPathIsShownAsItIsOnDisk) {
  // The path holds a Chinese character, which Windows-1252 lacks, and the euro sign, which it has.
  // Both are spelled as UTF-8 bytes, so the test does not depend on the encoding of the source.
  const std::string text = "Der Startordner /srv/m\xe4\xb8\xad/\xe2\x82\xac liegt auf keinem Laufwerk";
  std::string error;
  RunLog run(platform::open_log_file(path("run.log"), error));
  UnattendedUi unattended;
  LoggingUi logging(unattended, run, false);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  logging.message_box_utf8(text);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "TELMOR-Setup: " + text + "\n");
  // stderr carries the same line with the program name in front, so the message can be told apart
  // from other output there.
  EXPECT_EQ(err, "telmor-setup: TELMOR-Setup: " + text + "\n");
  const auto lines = lines_of(path("run.log"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(body(lines[0]), "message box: " + text + " -> OK");
}

TEST(UnattendedUi, ConfirmsTakesDefaultsAndCancelsAPromptThatComesBack) {
  UnattendedUi u;
  InfoWindow insert;
  insert.caption = "Information  (9403)";
  insert.text = cp1252("Datenträger einlegen");
  insert.cancel_enabled = true;
  QuestionWindow other;
  other.caption = "Frage  (9910)";
  other.text = "Anderes Laufwerk?";
  other.cancel_enabled = true;
  // Has the same caption as the other question but another text and default. It must get its own
  // default answer and not count as a repeat.
  QuestionWindow keep = other;
  keep.text = "Behalten?";
  keep.default_yes = true;
  InfoWindow error;
  error.caption = "Fehler  (9406)";
  error.text = "Falsche Eingabe";

  int tones = 0;
  // Both windows would count a tone if their hook ran.
  insert.before_show = [&tones] { ++tones; };
  other.before_show = [&tones] { ++tones; };

  // The medium prompt as it loops: insert, other drive?, insert again.
  EXPECT_EQ(u.show_info_window(insert), WindowResult::ok);
  EXPECT_EQ(u.show_question_window(other), WindowResult::no);
  EXPECT_EQ(u.show_question_window(keep), WindowResult::yes);
  EXPECT_EQ(u.show_info_window(insert), WindowResult::cancel);
  EXPECT_EQ(u.show_question_window(other), WindowResult::cancel);
  // Without a cancel button the repeat can only be confirmed.
  EXPECT_EQ(u.show_info_window(error), WindowResult::ok);
  EXPECT_EQ(u.show_info_window(error), WindowResult::ok);
  EXPECT_EQ(tones, 0);  // the windows' signal tones stay silent
}

TEST(UnattendedUi, ErrorsAndTheFatalStopAlsoGoToStderr) {
  UnattendedUi u;
  InfoWindow info;
  info.caption = "Information  (32)";
  info.text = "Fertig";
  // The copies differ from the plain window only in what is set below; the fatal window keeps the
  // ordinary style and only the error one sets error_style.
  InfoWindow error = info;
  error.caption = "Fehler  (9406)";
  error.text = "Falsche Eingabe";
  error.error_style = true;
  InfoWindow fatal = info;
  fatal.caption = "Abbruch";
  fatal.text = "Fehler 0012:005";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  u.show_info_window(info);
  u.message_box(cp1252("Ungültige Laufwerkbezeichnung"));
  u.show_info_window(error);
  u.show_info_window(fatal);
  // The last window and this call together must put the fatal text once on stdout and once on
  // stderr.
  u.report_fatal_stop();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  // The four texts appear in the order shown, with the umlaut converted to UTF-8. The plain
  // information goes to stdout alone.
  EXPECT_EQ(out,
            "Information  (32): Fertig\n"
            "TELMOR-Setup: Ungültige Laufwerkbezeichnung\n"
            "Fehler  (9406): Falsche Eingabe\n"
            "Abbruch: Fehler 0012:005\n");
  EXPECT_EQ(err,
            "telmor-setup: TELMOR-Setup: Ungültige Laufwerkbezeichnung\n"
            "telmor-setup: Fehler  (9406): Falsche Eingabe\n"
            "telmor-setup: Abbruch: Fehler 0012:005\n");
}

TEST(UnattendedUi, NobodyTypesOrPicksADrive) {
  UnattendedUi u;
  DriveEntryWindow entry;
  bool typed = false;
  entry.proposal = "C";
  // Assigns and returns true in one step: if the entry were confirmed, the proposal "C" would be
  // accepted and typed would betray it.
  entry.on_ok = [&typed](const std::string&) { return typed = true; };
  u.show_drive_entry(entry);
  EXPECT_FALSE(typed);
  // Two drives are on offer, yet 0 comes back because no one picks. The letter has to be set from
  // outside, as the next lines do.
  EXPECT_EQ(u.show_drive_choice(DriveChoiceWindow{"", {"C   ", "D   "}}), 0);
  u.set_setup_letter("D");
  EXPECT_EQ(u.setup_letter(), "D");
}

// Nobody watches an unattended run: its pauses are skipped, also through the log's decorator,
// while an interface with windows keeps them.
struct CountingWaits : UnattendedUi {
  // Counts the waits in place of performing them, so a pause that slips through shows up as a
  // number and not just as lost time.
  int waits = 0;
  void wait_events(int32_t) override { ++waits; }
};

TEST_F(TempLog, AnUnattendedRunDoesNotPause) {
  CountingWaits unattended;
  set_ui(&unattended);
  wait_ms(1000);
  EXPECT_EQ(unattended.waits, 0);
  std::string error;
  RunLog run(platform::open_log_file(path("run.log"), error));
  LoggingUi logging(unattended, run, false);
  // With the decorator in front, wait_ms no longer sees the unattended interface directly, so the
  // decorator has to pass on that pauses are to be skipped.
  set_ui(&logging);
  wait_ms(1000);
  EXPECT_EQ(unattended.waits, 0);
  // The pointer is taken back while the objects still exist, so no later wait can reach an
  // interface that has gone out of scope.
  set_ui(nullptr);

  ScopedScriptedUi scripted;
  const uint32_t start = platform::tick_count();
  wait_ms(1000);
  // Only a lower bound, since a busy machine may take longer than the second asked for.
  EXPECT_GE(platform::tick_count() - start, 1000u) << "a watched run lost its pause";
}

// Status 3 stands for a run that ended in order but did not install. It replaces only 0: with
// run_ok at 0, statuses 1 and 2 still come through unchanged.
TEST(UnattendedUi, AnOrderlyEndAfterACancelledRunIsStatusThree) {
  rs().run_ok = 1;
  EXPECT_EQ(unattended_exit_status(0), 0);
  rs().run_ok = 0;
  EXPECT_EQ(unattended_exit_status(0), 3);
  EXPECT_EQ(unattended_exit_status(1), 1);
  EXPECT_EQ(unattended_exit_status(2), 2);
}

}  // namespace
