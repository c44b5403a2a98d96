// DOS paths against a temporary drive table: resolution, current folders and drive roots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <fstream>

#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/record_file.h"
#include "tests/support/test_drives.h"

namespace {

TEST(Paths, ResolvesDosPathsToHostPaths) {
  TempDrives drives("CD");
  drives.write('C', "WTELMORD/TMR/stamm.dat", "x");
  drives.mkdir('D', "WSICH-TELMORD");
  drives.mkdir('D', "WORK/SUB");
  ASSERT_EQ(platform::set_current_dir("D:\\WORK\\SUB"), 0);
  ASSERT_EQ(platform::set_current_dir("C:\\"), 0);

  struct Case {
    const char* dos;
    const char* dos_normal;
    std::string host;
  };
  const Case cases[] = {
      {"\\WTELMORD\\TMR\\stamm.dat", "C:\\WTELMORD\\TMR\\stamm.dat", drives.host('C', "WTELMORD/TMR/stamm.dat")},
      {"\\WTELMORD\\TMR\\STAMM.DAT", "C:\\WTELMORD\\TMR\\STAMM.DAT", drives.host('C', "WTELMORD/TMR/stamm.dat")},
      {"\\wtelmord\\tmr\\Stamm.Dat", "C:\\wtelmord\\tmr\\Stamm.Dat", drives.host('C', "WTELMORD/TMR/stamm.dat")},
      {"D:\\\\WSICH-TELMORD", "D:\\WSICH-TELMORD", drives.host('D', "WSICH-TELMORD")},
      {"d:\\wsich-telmord\\", "D:\\wsich-telmord", drives.host('D', "WSICH-TELMORD")},
      {"D:xxx", "D:\\WORK\\SUB\\xxx", drives.host('D', "WORK/SUB/xxx")},
      {"D:..\\yyy", "D:\\WORK\\yyy", drives.host('D', "WORK/yyy")},
      {"..\\..\\..", "C:\\", drives.host('C')},
      {"C:\\..\\..\\WTELMORD\\.\\TMR", "C:\\WTELMORD\\TMR", drives.host('C', "WTELMORD/TMR")},
      {"\\NEU\\Datei.TXT", "C:\\NEU\\Datei.TXT", drives.host('C', "NEU/Datei.TXT")},
  };
  for (const auto& c : cases) {
    platform::Resolved r = platform::resolve_path(c.dos);
    EXPECT_EQ(r.code, 0) << c.dos;
    EXPECT_EQ(r.dos, c.dos_normal) << c.dos;
    EXPECT_EQ(r.host, std::filesystem::canonical(drives.root()).string() +
                          c.host.substr(drives.root().size()))
        << c.dos;
  }
}

// Names that differ only in letter case: the program's file openings and the medium maker's
// lookups meet the same entry, the exact name or else the first in byte order, whatever order
// the entries were made in.
TEST(Paths, NamesDifferingOnlyInLetterCaseAlwaysMeetTheSameEntry) {
  struct Case {
    const char* folder;  // on drive C
    std::vector<std::string> entries;
    const char* asked;
    const char* met;
  };
  const Case cases[] = {
      {"WTELMORD/TMR", {"Stamm.dat", "stamm.dat"}, "STAMM.DAT", "Stamm.dat"},
      {"WTELMORD/TMR", {"Stamm.dat", "stamm.dat"}, "stamm.dat", "stamm.dat"},
      {"WTELMORD/TMR", {"stamm.DAT", "STAMM.dat", "Stamm.Dat"}, "STAMM.DAT", "STAMM.dat"},
      {"WTELMORD/TMR", {"teich.dat", "TEICH.dat"}, "Teich.DAT", "TEICH.dat"},
      {"WTELMORD/TMR", {"pp.dat", "Pp.dat", "pP.dat"}, "PP.DAT", "Pp.dat"},
      {"WSICH-TELMORD", {"tmr00000.w01", "Tmr00000.W01"}, "TMR00000.W01", "Tmr00000.W01"},
      {"WSICH-TELMORD", {"TMR00000.001", "tmr00000.001"}, "Tmr00000.001", "TMR00000.001"},
  };
  for (const auto& c : cases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.folder << " " << c.asked << (reversed ? " reversed" : ""));
      TempDrives drives("C");
      std::vector<std::string> made = c.entries;
      if (reversed) std::reverse(made.begin(), made.end());
      for (const auto& name : made) drives.write('C', std::string(c.folder) + "/" + name, name);
      std::string dos = "\\" + std::string(c.folder) + "\\" + c.asked;
      std::replace(dos.begin(), dos.end(), '/', '\\');

      EXPECT_EQ(platform::match_entry(drives.host('C', c.folder), c.asked), c.met);
      EXPECT_EQ(platform::find_below(drives.host('C'), dos),
                drives.host('C', std::string(c.folder) + "/" + c.met));
      // The file the program opens for reading is that entry.
      platform::RecordFile f;
      std::string bytes(std::string(c.met).size(), '\0');
      platform::assign(f, dos, static_cast<uint32_t>(bytes.size()));
      platform::reset(f);
      EXPECT_TRUE(platform::read_record(f, bytes.data()));
      platform::close(f);
      EXPECT_EQ(platform::take_io_result(), 0);
      EXPECT_EQ(bytes, c.met);
    }
  }
}

TEST(Paths, DriveCodes) {
  TempDrives drives("C");
  std::filesystem::create_directory_symlink(drives.root() + "/nowhere", drives.table() + "/e:");
  EXPECT_EQ(platform::resolve_path("D:\\x").code, 3);  // no link for the letter
  EXPECT_EQ(platform::resolve_path("E:\\x").code, 21); // medium not inserted
  EXPECT_EQ(platform::resolve_path("1:\\x").code, 0);  // not a drive: a name on the current drive
  EXPECT_EQ(platform::set_current_dir("D:\\"), 3);
  EXPECT_EQ(platform::set_current_dir("E:\\"), 21);
  EXPECT_EQ(platform::set_current_dir("C:\\missing"), 3);
  EXPECT_EQ(platform::current_dir(), "C:\\");
}

// The drive table may change while the program runs: every operation meets the folder the
// drive's link leads to at that moment.
TEST(Paths, AChangedDriveIsFollowedAtOnce) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Changes the drive; returns the folder that holds it now.
    std::function<std::string(TempDrives&)> change;
  };
  const Case cases[] = {
      {"link retargeted",
       [](TempDrives& d) {
         fs::remove(d.table() + "/c:");
         fs::create_directory_symlink(d.root() + "/other", d.table() + "/c:");
         return d.root() + "/other";
       }},
      {"folder renamed away and made again",
       [](TempDrives& d) {
         fs::rename(d.host('C'), d.root() + "/old");
         fs::rename(d.root() + "/other", d.host('C'));
         return d.host('C');
       }},
      {"folder replaced by a link",
       [](TempDrives& d) {
         fs::rename(d.host('C'), d.root() + "/old");
         fs::create_directory_symlink(d.root() + "/other", d.host('C'));
         return d.root() + "/other";
       }},
  };
  for (const Case& c : cases) {
    TempDrives drives("C");
    drives.write('C', "F.DAT", "before");
    fs::create_directory(drives.root() + "/other");
    std::ofstream(drives.root() + "/other/F.DAT") << "after";
    const auto read = [] {
      std::ifstream in(platform::resolve_path("C:\\F.DAT").host);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_EQ(read(), "before") << c.what;
    const std::string now_at = c.change(drives);
    EXPECT_EQ(read(), "after") << c.what;
    EXPECT_EQ(platform::dos_path_of_host(now_at), "C:\\") << c.what;
  }
  // The same folder, reached through a link that came later: its new place is still drive C.
  TempDrives drives("C");
  fs::create_directories(drives.root() + "/up/drive");
  fs::remove(drives.table() + "/c:");
  fs::create_directory_symlink(drives.root() + "/up/drive", drives.table() + "/c:");
  ASSERT_EQ(platform::resolve_path("C:\\F.DAT").host, drives.root() + "/up/drive/F.DAT");
  fs::rename(drives.root() + "/up", drives.root() + "/moved");
  fs::create_directory_symlink(drives.root() + "/moved", drives.root() + "/up");
  EXPECT_EQ(platform::dos_path_of_host(drives.root() + "/moved/drive"), "C:\\");
}

TEST(Paths, CurrentFolderPerDrive) {
  TempDrives drives("CD");
  drives.mkdir('C', "A");
  drives.mkdir('D', "B");
  ASSERT_EQ(platform::set_current_dir("C:\\A"), 0);
  ASSERT_EQ(platform::set_current_dir("D:\\B"), 0);
  EXPECT_EQ(platform::current_dir(), "D:\\B");
  EXPECT_EQ(platform::current_drive(), 'D');
  EXPECT_EQ(platform::resolve_path("C:f").dos, "C:\\A\\f");
  EXPECT_EQ(platform::resolve_path("f").dos, "D:\\B\\f");
  EXPECT_EQ(platform::resolve_path("\\f").dos, "D:\\f");
}

TEST(Paths, HostDirectoryAsDosPathPrefersTheLongestRoot) {
  TempDrives drives("C");
  drives.mkdir('C', "MEDIUM");
  std::filesystem::create_directory_symlink(drives.host('C', "MEDIUM"), drives.table() + "/e:");
  std::filesystem::create_directory_symlink("/", drives.table() + "/z:");
  EXPECT_EQ(platform::dos_path_of_host(drives.host('C', "MEDIUM")), "E:\\");
  EXPECT_EQ(platform::dos_path_of_host(drives.host('C')), "C:\\");
  EXPECT_EQ(platform::dos_path_of_host("/usr/bin"), "Z:\\usr\\bin");
}

// The medium's drive is found by following each drive's link one name at a time: through
// links, relative texts and "..", as the system would, to the same answer.
TEST(Paths, TheMediumsDriveIsFoundThroughLinksOfEveryForm) {
  namespace fs = std::filesystem;
  TempDrives drives("C");
  const fs::path root = drives.root();
  fs::create_directories(root / "real" / "medium" / "DISK1");
  fs::create_directories(root / "beside");
  fs::create_directory_symlink(root / "real", root / "alias");
  fs::create_directory_symlink(root / "real" / "medium", root / "beside" / "link");
  fs::create_directory_symlink("/", drives.table() + "/z:");
  const std::string medium = (root / "real" / "medium").string();
  const struct {
    std::string link_text;  // of e:
    std::string dos;        // of the medium's DISK1
  } cases[] = {
      {medium, "E:\\DISK1"},
      {(root / "alias" / "medium").string(), "E:\\DISK1"},             // a link on the way
      {(root / "alias").string() + "/./medium/", "E:\\DISK1"},        // "." and a last separator
      {(root / "real" / "medium" / "DISK1" / "..").string(), "E:\\DISK1"},  // ".." on the way
      {(root / "beside" / "link").string(), "E:\\DISK1"},             // a link below a folder beside the path
      {(root / "real").string(), "E:\\medium\\DISK1"},
      {(root / "beside").string(), "Z:" + [&] {
         std::string dos = (root / "real" / "medium" / "DISK1").string();
         for (char& c : dos) c = c == '/' ? '\\' : c;
         return dos;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link_text);
    fs::remove(drives.table() + "/e:");
    fs::create_directory_symlink(c.link_text, drives.table() + "/e:");
    EXPECT_EQ(platform::dos_path_of_host(medium + "/DISK1"), c.dos);
  }
  // A relative link text counts from the drive table.
  fs::remove(drives.table() + "/e:");
  fs::create_directory_symlink(fs::relative(medium, fs::canonical(drives.table())), drives.table() + "/e:");
  EXPECT_EQ(platform::dos_path_of_host(medium), "E:\\");
}

TEST(Paths, UmlautNamesMapToUtf8HostNames) {
  TempDrives drives("C");
  drives.write('C', "Ratgeber f\xc3\xbcr Vereine.pdf", "pdf");
  EXPECT_TRUE(platform::file_exists("\\Ratgeber f\xfcr Vereine.pdf"));  // Windows-1252 name
  std::vector<platform::DirEntry> found;
  ASSERT_EQ(platform::find_entries("C:\\*.pdf", platform::attr_any_file, found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Ratgeber f\xfcr Vereine.pdf");
}

// The start folder is the medium: it must have a drive path of its own. Before, a folder on no
// drive became "C:\" and a name outside Windows-1252 came back with "?", naming a sibling.
TEST(Paths, AStartFolderWithoutAFaithfulDrivePathIsRefused) {
  TempDrives drives("C");
  namespace fs = std::filesystem;
  drives.mkdir('C', "m?");  // the sibling the "?" would have named
  drives.mkdir('C', "m\xe2\x82\xac");        // "m€": in Windows-1252
  drives.mkdir('C', "m\xe4\xb8\xad");        // a CJK character: not in Windows-1252
  // Names a drive path reads as separators or wildcards: "evil\med" would lead to evil/med.
  drives.mkdir('C', "evil/med");
  drives.mkdir('C', "evil\\med");
  drives.mkdir('C', "star*");
  drives.mkdir('C', "what?");
  const fs::path nowhere = fs::path(drives.root()) / "nowhere";
  fs::create_directories(nowhere);
  const struct {
    std::string folder;
    std::string dos;  // empty: refused
  } cases[] = {
      {drives.host('C', "m\xe2\x82\xac"), "C:\\m\x80"},
      {drives.host('C', "m\xe4\xb8\xad"), ""},
      {drives.host('C', "evil\\med"), ""},
      {drives.host('C', "star*"), ""},
      {drives.host('C', "what?"), ""},
      {drives.host('C', "evil/med"), "C:\\evil\\med"},
      {nowhere.string(), ""},
  };
  const fs::path saved = fs::current_path();
  const char* env = std::getenv("TELMOR_DRIVES");
  const std::string saved_env = env != nullptr ? env : "";
  setenv("TELMOR_DRIVES", drives.table().c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(platform::dos_path_of_host(c.folder), c.dos);
    fs::current_path(c.folder);
    const std::string error = platform::init_drives();
    if (c.dos.empty()) {
      EXPECT_NE(error.find(c.folder), std::string::npos) << error;
      EXPECT_NE(error.find(drives.table()), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(platform::current_dir(), c.dos);
    }
  }
  fs::current_path(saved);
  if (saved_env.empty())
    unsetenv("TELMOR_DRIVES");
  else
    setenv("TELMOR_DRIVES", saved_env.c_str(), 1);
  platform::use_drive_table(drives.table());
}

// Without TELMOR_DRIVES the table lies in the home that the password database names, whatever
// HOME says (unset, another user's folder), or in an absolute XDG_DATA_HOME; what is made is 0700.
TEST(DriveTable, TheDefaultPlaceIsTheUsersOwnAndPrivate) {
  namespace fs = std::filesystem;
  TempDrives drives("C");
  const std::string home = platform::user_home();
  ASSERT_FALSE(home.empty());
  const std::string xdg = drives.root() + "/xdg";
  const struct {
    const char* home_env;     // nullptr: unset
    std::string xdg_env;      // empty: unset
    std::string want;
  } cases[] = {
      {nullptr, "", home + "/.local/share/telmor"},
      {"/tmp", "", home + "/.local/share/telmor"},
      {"/tmp", "relative/data", home + "/.local/share/telmor"},
      {nullptr, xdg, xdg + "/telmor"},
  };
  const char* h = std::getenv("HOME");
  const std::string saved_home = h != nullptr ? h : "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    if (c.home_env) setenv("HOME", c.home_env, 1); else unsetenv("HOME");
    if (c.xdg_env.empty()) unsetenv("XDG_DATA_HOME"); else setenv("XDG_DATA_HOME", c.xdg_env.c_str(), 1);
    EXPECT_EQ(platform::default_data_folder(), c.want);
  }
  // A fresh table under XDG_DATA_HOME: made 0700 with its drive C.
  const char* env = std::getenv("TELMOR_DRIVES");
  const std::string saved_env = env != nullptr ? env : "";
  unsetenv("TELMOR_DRIVES");
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  const fs::path saved = fs::current_path();
  fs::current_path("/");
  EXPECT_EQ(platform::init_drives(), "");
  for (const char* made : {"", "/drives", "/drive_c"}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(fs::status(xdg + "/telmor" + made).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_EQ(platform::drive_table_dir(), xdg + "/telmor/drives");
  EXPECT_EQ(fs::read_symlink(xdg + "/telmor/drives/c:"), "../drive_c");
  EXPECT_EQ(fs::read_symlink(xdg + "/telmor/drives/z:"), "/");
  std::vector<std::string> beside;  // the table is made under another name and renamed
  for (const auto& e : fs::directory_iterator(xdg + "/telmor")) beside.push_back(e.path().filename());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"drive_c", "drives"}));
  // A table that others may change is not used.
  fs::permissions(xdg + "/telmor/drives", fs::perms::others_write, fs::perm_options::add);
  EXPECT_NE(platform::init_drives().find("nicht diesem Benutzer allein"), std::string::npos);
  fs::current_path(saved);
  unsetenv("XDG_DATA_HOME");
  if (saved_home.empty()) unsetenv("HOME"); else setenv("HOME", saved_home.c_str(), 1);
  if (!saved_env.empty()) setenv("TELMOR_DRIVES", saved_env.c_str(), 1);
  platform::use_drive_table(drives.table());
}

// A drive table that cannot be used is named for what it is, not called missing.
TEST(DriveTable, AnUnusableTableSaysWhatItIs) {
  namespace fs = std::filesystem;
  TempDrives drives("C");
  const fs::path base = drives.root();
  std::ofstream((base / "plain").string()) << "not a folder";
  fs::create_symlink(base / "loop", base / "loop");
  const struct {
    fs::path table;
    const char* says;
  } cases[] = {
      {base / "missing", "fehlt."},
      {base / "plain", "ist kein Ordner."},
      {base / "loop", "ist ein Verweis, der im Kreis führt."},
  };
  const char* env = std::getenv("TELMOR_DRIVES");
  const std::string saved_env = env != nullptr ? env : "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    setenv("TELMOR_DRIVES", c.table.c_str(), 1);
    EXPECT_EQ(platform::init_drives(),
              "Die Laufwerkstabelle " + c.table.string() + " (TELMOR_DRIVES) " + c.says);
  }
  if (saved_env.empty())
    unsetenv("TELMOR_DRIVES");
  else
    setenv("TELMOR_DRIVES", saved_env.c_str(), 1);
  platform::use_drive_table(drives.table());
}

}  // namespace
