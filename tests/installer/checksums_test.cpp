// Checksum lists, minisign files made by the real minisign, the medium check, and a medium file
// swapped or written between its check and its read.
#include "installer/checksums.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/file_copy.h"
#include "installer/medium_check.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/io_result.h"
#include "platform/kept_files.h"
#include "platform/record_file.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_drives.h"

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TELMOR_SOURCE_DIR) + "/tests/installer/fixtures/minisign/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string abc_sum = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(ChecksumList, Sha256OfKnownInputs) {
  EXPECT_EQ(sha256_hex(sha256_of("abc")), abc_sum);
  Sha256Stream pieces;
  pieces.add(reinterpret_cast<const uint8_t*>("a"), 1);
  pieces.add(reinterpret_cast<const uint8_t*>("bc"), 2);
  EXPECT_EQ(pieces.finish(), sha256_of("abc"));
  EXPECT_EQ(checksum_line(sha256_of("abc"), "d_tmrD.000"), abc_sum + "  d_tmrD.000\n");
}

TEST(ChecksumList, ReadsWhatSha256sumWritesAndNothingElse) {
  struct Case {
    std::string bytes;
    bool folders;
    std::string error;  // beginning of the error, empty: understood
    std::size_t lines;
  };
  const std::string upper_sum = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  const Case cases[] = {
      {"", false, "", 0},
      {abc_sum + "  a\n" + abc_sum + " *b\r\n", false, "", 2},
      {upper_sum + "  a", false, "", 1},
      {abc_sum + "  Ratgeber für X.pdf\n", false, "", 1},
      {abc_sum + " a\n", false, "Zeile 1 hat nicht", 0},
      {abc_sum + "  \n", false, "Zeile 1 hat nicht", 0},
      {abc_sum.substr(1) + "x  a\n", false, "Zeile 1: die Prüfsumme", 0},
      {abc_sum + "  a\n" + abc_sum + "  a\n", false, "Zeile 2: a steht zweimal", 0},
      {abc_sum + "  ../etc/passwd\n", false, "Zeile 1: der Name", 0},
      {abc_sum + "  TDB/text.txt\n", false, "Zeile 1: der Name", 0},
      {abc_sum + "  TDB/text.txt\n", true, "", 1},
      {abc_sum + "  TDB/../../x\n", true, "Zeile 1: der Name", 0},
      {abc_sum + "  /etc/passwd\n", true, "Zeile 1: der Name", 0},
      {abc_sum + "  \\a\n", false, "Zeile 1: der Name", 0},
      {abc_sum + "  a\tb\n", false, "Zeile 1: der Name", 0},
      {"\n", false, "Zeile 1 hat nicht", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const ChecksumList list = parse_checksum_list(c.bytes, c.folders);
    if (c.error.empty()) {
      EXPECT_EQ(list.error, "");
      EXPECT_EQ(list.lines.size(), c.lines);
    } else {
      EXPECT_EQ(list.error.substr(0, c.error.size()), c.error);
    }
  }
}

// A list may name anything up to its size: messages and the log show a name cut, whole
// characters only.
TEST(ChecksumList, LongNamesAreCutInMessages) {
  const std::string long_name(200 * 1024, 'x');
  EXPECT_EQ(name_in_message("d_tmrD.000"), "d_tmrD.000");
  EXPECT_EQ(name_in_message(std::string(100, 'a')), std::string(100, 'a'));
  EXPECT_EQ(name_in_message(long_name), std::string(100, 'x') + "…");
  // "ü" is two bytes; the cut never parts them.
  EXPECT_EQ(name_in_message(std::string(99, 'a') + "üü"), std::string(99, 'a') + "…");
  const ChecksumList twice =
      parse_checksum_list(abc_sum + "  " + long_name + "\n" + abc_sum + "  " + long_name + "\n");
  EXPECT_EQ(twice.error, "Zeile 2: " + std::string(100, 'x') + "… steht zweimal in der Liste");
}

// The fixtures were made by minisign 0.11: a key pair with -G -W, SHA256SUMS signed with -S
// (prehashed, "ED") and with -S -l (legacy, "Ed"), trusted comment "medium TELMOR 1.0".
TEST(Minisign, AcceptsWhatMinisignSignedAndNothingChanged) {
  MinisignKey key, other;
  ASSERT_EQ(parse_minisign_key(fixture("key.pub"), key), "");
  ASSERT_EQ(parse_minisign_key(fixture("other.pub"), other), "");
  const std::string list = fixture("SHA256SUMS");
  for (const char* file : {"SHA256SUMS.minisig", "legacy.minisig"}) {
    SCOPED_TRACE(file);
    MinisignSignature sig;
    ASSERT_EQ(parse_minisign_signature(fixture(file), sig), "");
    EXPECT_EQ(sig.trusted_comment, "medium TELMOR 1.0");
    EXPECT_TRUE(minisign_verifies(sig, key, list));
    EXPECT_FALSE(minisign_verifies(sig, other, list));
    std::string changed = list;
    changed[3] ^= 1;
    EXPECT_FALSE(minisign_verifies(sig, key, changed));
    EXPECT_FALSE(minisign_verifies(sig, key, list + "\n"));
    MinisignSignature comment = sig;
    comment.trusted_comment += " ";
    EXPECT_FALSE(minisign_verifies(comment, key, list));
    MinisignSignature global = sig;
    global.global_signature[10] ^= 0x40;
    EXPECT_FALSE(minisign_verifies(global, key, list));
  }
  MinisignSignature sig;
  ASSERT_EQ(parse_minisign_signature(fixture("SHA256SUMS.minisig"), sig), "");
  EXPECT_TRUE(sig.prehashed);
}

TEST(Minisign, DamagedFilesAreNamedNotTrusted) {
  const std::string sig = fixture("SHA256SUMS.minisig");
  const std::string key = fixture("key.pub");
  MinisignSignature s;
  MinisignKey k;
  EXPECT_NE(parse_minisign_signature("", s), "");
  EXPECT_NE(parse_minisign_signature(sig.substr(0, sig.size() / 2), s), "");
  EXPECT_NE(parse_minisign_signature("trusted comment: x\n" + sig, s), "");
  std::string broken = sig;
  broken[sig.find('\n') + 5] = '!';
  EXPECT_NE(parse_minisign_signature(broken, s), "");
  EXPECT_NE(parse_minisign_key("", k), "");
  EXPECT_NE(parse_minisign_key(key.substr(0, key.size() - 5) + "\n", k), "");
  EXPECT_NE(parse_minisign_key(sig, k), "");  // a signature is no key
}

class MediumCheckTest : public testing::Test {
 protected:
  TempDrives drives{"CE"};
  std::string folder;

  void SetUp() override {
    folder = drives.host('E');
    put("d_tmrD.000", "directory");
    put("d_tmrD.dat", "stream");
  }
  void TearDown() override { reset_everything(); }
  void put(const std::string& name, const std::string& bytes) { write_host_file(folder + "/" + name, bytes); }
  void list_all() {
    put("SHA256SUMS", checksum_line(sha256_of("directory"), "d_tmrD.000") + checksum_line(sha256_of("stream"), "d_tmrD.dat"));
  }
  std::vector<std::string> findings(const std::vector<std::string>& must, const std::vector<TrustedKey>& keys = {}) {
    std::vector<std::string> out;
    for (const auto& f : check_medium(folder, must, keys).findings) out.push_back(f.name + " " + f.problem);
    return out;
  }
};

TEST_F(MediumCheckTest, EachFaultIsNamed) {
  EXPECT_TRUE(findings({"d_tmrD.000"}).empty()) << "no list, no key: unchecked";
  list_all();
  EXPECT_TRUE(findings({"d_tmrD.000", "d_tmrD.dat"}).empty());
  put("d_tmrD.dat", "strean");
  EXPECT_EQ(findings({}), std::vector<std::string>{"d_tmrD.dat stimmt nicht mit SHA256SUMS überein"});
  put("d_tmrD.dat", "stream");
  std::remove((folder + "/d_tmrD.000").c_str());
  EXPECT_EQ(findings({}), std::vector<std::string>{"d_tmrD.000 fehlt"});
  put("d_tmrD.000", "directory");
  put("TMR00000.W01", "set");
  EXPECT_EQ(findings({"TMR00000.W01"}), std::vector<std::string>{"TMR00000.W01 steht nicht in SHA256SUMS"});
  put("SHA256SUMS", "kaputt\n");
  EXPECT_EQ(findings({})[0].substr(0, 20), "SHA256SUMS ist keine");
}

TEST_F(MediumCheckTest, TrustedKeysAskForTheirSignature) {
  const std::string keys_folder = drives.root() + "/keys";
  write_host_file(keys_folder + "/vendor.pub", fixture("key.pub"));
  write_host_file(keys_folder + "/notes.txt", "not a key");
  std::vector<TrustedKey> keys;
  ASSERT_EQ(load_trusted_keys(keys_folder, keys), "");
  ASSERT_EQ(keys.size(), 1u);
  std::vector<TrustedKey> none;
  EXPECT_EQ(load_trusted_keys(drives.root() + "/nowhere", none), "");
  EXPECT_TRUE(none.empty());
  write_host_file(keys_folder + "/broken.pub", "untrusted comment: x\nAAAA\n");
  EXPECT_NE(load_trusted_keys(keys_folder, none), "") << "a broken key is refused, not passed over";

  // The fixture's list names d_tmrD.000 with the sum of "abc".
  put("d_tmrD.000", "abc");
  put("SHA256SUMS", fixture("SHA256SUMS"));
  EXPECT_EQ(findings({}, keys), std::vector<std::string>{
                                    "SHA256SUMS.minisig fehlt: das Medium muss von einem vertrauenswürdigen Schlüssel "
                                    "signiert sein"});
  put("SHA256SUMS.minisig", fixture("SHA256SUMS.minisig"));
  EXPECT_TRUE(findings({}, keys).empty());
  MediumCheck ok = check_medium(folder, {}, keys);
  EXPECT_EQ(ok.signed_by, keys_folder + "/vendor.pub");
  std::string sig = fixture("SHA256SUMS.minisig");
  sig.replace(sig.find("TELMOR"), 6, "TELMAR");
  put("SHA256SUMS.minisig", sig);
  EXPECT_EQ(findings({}, keys)[0], "SHA256SUMS.minisig ist keine gültige Signatur eines vertrauenswürdigen Schlüssels");
  std::remove((folder + "/SHA256SUMS").c_str());
  EXPECT_EQ(findings({}, keys)[0].substr(0, 16), "SHA256SUMS fehlt");
}

TEST_F(MediumCheckTest, AListedNameTooLongForAFileIsNamedCut) {
  const std::string long_name(200 * 1024, 'n');
  put("SHA256SUMS", checksum_line(sha256_of("directory"), long_name));
  const std::vector<std::string> found = findings({});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].substr(0, 103), std::string(100, 'n') + "…");
  EXPECT_LT(found[0].size(), 200u);
}

// Only a folder that is not there means "no key". The folder and each key must be such that no
// one but this user and root may change them: a key another user put there would make that
// user's media trusted.
TEST(TrustedKeys, AFolderOrKeyOthersMayWriteOrAFileInThePlaceIsRefused) {
  TempDrives drives("C");
  struct Case {
    const char* what;
    std::string shell;   // run in the test's folder, which holds keys/ with vendor.pub (0755, 0644)
    std::string folder;  // relative to the test's folder
    bool refused;
    std::size_t keys;
  };
  const Case cases[] = {
      {"a folder of the user's", "", "keys", false, 1},
      {"no folder", "", "nowhere", false, 0},
      {"no folder above it either", "", "nowhere/keys", false, 0},
      {"a link to a folder of the user's", "ln -s keys link", "link", false, 1},
      {"a folder all may write", "chmod 777 keys", "keys", true, 0},
      {"a folder all may add to (sticky)", "chmod 1777 keys", "keys", true, 0},
      {"a folder the group may write", "chmod 775 keys", "keys", true, 0},
      {"a key all may write", "chmod 666 keys/vendor.pub", "keys", true, 0},
      {"a key the group may write", "chmod 664 keys/vendor.pub", "keys", true, 0},
      {"a key that is a link to a key others may write",
       "cp keys/vendor.pub open.pub && chmod 666 open.pub && "
       "rm keys/vendor.pub && ln -s ../open.pub keys/vendor.pub",
       "keys", true, 0},
      {"a file in the folder's place", "", "keys/vendor.pub", true, 0},
      {"a file on the way", "", "keys/vendor.pub/keys", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = drives.root() + "/case";
    ASSERT_EQ(
        std::system(
            ("rm -rf '" + base + "' && mkdir -m 755 '" + base + "' '" + base + "/keys'").c_str()),
        0);
    write_host_file(base + "/keys/vendor.pub", fixture("key.pub"));
    chmod((base + "/keys/vendor.pub").c_str(), 0644);
    if (!c.shell.empty()) ASSERT_EQ(std::system(("cd '" + base + "' && " + c.shell).c_str()), 0);
    std::vector<TrustedKey> keys;
    const std::string error = load_trusted_keys(base + "/" + c.folder, keys);
    EXPECT_EQ(!error.empty(), c.refused) << error;
    EXPECT_EQ(keys.size(), c.keys);
  }
  if (geteuid() == 0) {
    // A folder of another user: that user may put their key in.
    const std::string base = drives.root() + "/case";
    ASSERT_EQ(chown((base + "/keys").c_str(), 65534, 65534), 0);
    chmod((base + "/keys").c_str(), 0755);
    std::vector<TrustedKey> keys;
    EXPECT_NE(load_trusted_keys(base + "/keys", keys), "");
  }
}

// Check what you read: what the setup opens after the check is the file it checked, and that
// file only while nothing has touched it since: another file renamed over its name is not read,
// nor is the checked file once it was written to (or unlinked, which a rename over it does).
TEST_F(MediumCheckTest, AFileSwappedOrWrittenAfterItsCheckIsNotRead) {
  auto open_stream = [](std::string& got) {
    platform::RecordFile f;
    platform::assign(f, "E:\\d_tmrD.dat", 1);
    platform::reset(f);
    const int code = platform::take_io_result();
    char buffer[16] = {};
    if (f.is_open()) got.assign(buffer, platform::read_records(f, buffer, sizeof buffer));
    return code;
  };
  list_all();
  std::string got;
  ASSERT_TRUE(findings({}).empty());
  ASSERT_EQ(open_stream(got), 0);
  EXPECT_EQ(got, "stream");
  EXPECT_EQ(open_stream(got), 0) << "each opening reads from the start";
  EXPECT_EQ(got, "stream");

  put("other", "STREAM");
  ASSERT_EQ(std::rename((folder + "/other").c_str(), (folder + "/d_tmrD.dat").c_str()), 0);
  got.clear();
  EXPECT_EQ(open_stream(got), platform::access_denied);
  EXPECT_EQ(got, "");

  // The same without a check: the file under the name is read.
  reset_everything();
  EXPECT_EQ(open_stream(got), 0);
  EXPECT_EQ(got, "STREAM");

  put("d_tmrD.dat", "stream");
  ASSERT_TRUE(findings({}).empty());
  {
    std::ofstream in_place(folder + "/d_tmrD.dat", std::ios::app | std::ios::binary);
    in_place.write("S", 1);
  }
  got.clear();
  EXPECT_EQ(open_stream(got), platform::access_denied);
  EXPECT_EQ(got, "");
}

// A copy of the medium whose names are upper case (ISO 9660, FAT): files added beside the checked
// ones afterwards, in the letter case the setup asks for, or under a name that had no file at the
// check, are never read. Without a list nothing is checked, and the names are read as they are.
TEST_F(MediumCheckTest, OnlyTheFilesCheckedAreReadByTheNamesTheyWereCheckedBy) {
  ScopedScriptedUi scripted;
  const char* saved = std::getenv("TELMOR_TRUSTED_KEYS");
  const std::string keep = saved ? saved : "";
  setenv("TELMOR_TRUSTED_KEYS", (drives.root() + "/no-keys").c_str(), 1);
  auto read_medium = [](const std::string& name, std::string& got) {
    platform::RecordFile f;
    platform::clear_io_result();
    platform::assign(f, "E:\\" + name, 1);
    platform::reset(f);
    const int code = platform::take_io_result();
    char buffer[32] = {};
    got.clear();
    if (f.is_open()) got.assign(buffer, platform::read_records(f, buffer, sizeof buffer));
    if (f.is_open()) platform::close(f);
    return code;
  };
  const std::string document = document_names()[0];
  std::remove((folder + "/d_tmrD.000").c_str());
  std::remove((folder + "/d_tmrD.dat").c_str());
  put("D_TMRD.000", "directory");
  put("D_TMRD.DAT", "stream");
  put("SHA256SUMS", checksum_line(sha256_of("directory"), "D_TMRD.000") +
                        checksum_line(sha256_of("stream"), "D_TMRD.DAT"));
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "listed" : "no list");
    reset_everything();
    std::remove((folder + "/d_tmrD.000").c_str());
    std::remove((folder + "/d_tmrD.dat").c_str());
    std::remove((folder + "/" + document).c_str());
    if (!listed) std::remove((folder + "/SHA256SUMS").c_str());
    ASSERT_EQ(platform::set_current_dir("E:\\"), 0);
    ASSERT_EQ(exit_status_of(refuse_unchecked_medium), -1) << "the medium was refused";
    // While the setup window waits, someone who may write the medium folder adds files.
    put("d_tmrD.000", "other directory");
    put("d_tmrD.dat", "other stream");
    put(document, "a document");
    std::string got;
    EXPECT_EQ(read_medium("d_tmrD.000", got), 0);
    EXPECT_EQ(got, listed ? "directory" : "other directory");
    EXPECT_EQ(read_medium("D_TMRD.DAT", got), 0);
    EXPECT_EQ(got, "stream");
    EXPECT_EQ(read_medium("d_tmrD.dat", got), 0);
    EXPECT_EQ(got, listed ? "stream" : "other stream");
    EXPECT_EQ(read_medium(document, got), listed ? platform::file_not_found : 0);
    EXPECT_EQ(platform::file_exists("E:\\" + document), !listed);
  }
  saved ? setenv("TELMOR_TRUSTED_KEYS", keep.c_str(), 1) : unsetenv("TELMOR_TRUSTED_KEYS");
}

}  // namespace
