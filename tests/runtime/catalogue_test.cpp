// The catalogue routines over real files on a temporary drive: group rules at start, lookups,
// inserts and the report of missing texts.
#include <gtest/gtest.h>

#include "platform/fault.h"
#include "platform/io_result.h"
#include "runtime/catalogue.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "tests/runtime/catalogue_fixture.h"
#include "tests/support/scripted_ui.h"

namespace {

// Writes record lists to a temporary drive, opens them as a catalogue and checks which texts come
// back, how the run state changes and which windows appear. open() sets show_text_box as the
// report for missing texts and writes the file before opening it, since the opening checks the
// groups and builds the index that later fetches go through. catalogue_state().catalogue_ok holds
// the outcome of the opening, but a failed lookup clears it as well. The scripted ui records the
// windows, and a test that expects a report queues an answer for it first.
class Catalogue : public testing::Test {
 protected:
  TempDrives drives;
  ScopedScriptedUi scripted;
  ScriptedUi& ui = scripted.ui;

  void open(const std::vector<CatalogueRecord>& records) {
    set_missing_text_report(show_text_box);
    put_catalogue(drives, records);
    open_catalogue("\\WTELMORD\\TDB");
  }
};

// One file content and whether the opening accepts it. The name becomes part of the test's name,
// so it has to be unique and free of spaces.
struct GroupCase {
  const char* name;
  std::vector<CatalogueRecord> records;
  bool accepted;
};

// A list the opening accepts: one record for each of seven groups, with letters rising from E to
// U. Other tests append to it or erase by position, so its order matters.
std::vector<CatalogueRecord> seven() {
  return {{'E', 1, "e"}, {'F', 1, "f"}, {'H', 1, "h"}, {'I', 1, "i"},
          {'K', 1, "k"}, {'T', 1, "t"}, {'U', 1, "u"}};
}

std::vector<GroupCase> group_cases() {
  std::vector<GroupCase> cases;
  cases.push_back({"SevenGroups", seven(), true});
  auto no_k = seven();
  // Index 4 is K, after E, F, H and I, which leaves six groups.
  no_k.erase(no_k.begin() + 4);
  cases.push_back({"NoKGroup", no_k, false});
  auto eighth = seven();
  // V is greater than U, so it starts a group of its own and brings the count to eight.
  eighth.push_back({'V', 1, "v"});
  cases.push_back({"EighthGroup", eighth, false});
  // A letter that is not greater than the current one joins the current group.
  auto late_e = seven();
  late_e.push_back({'E', 2, "joins U"});
  cases.push_back({"EAtTheEndJoinsTheLastGroup", late_e, true});
  cases.push_back({"Empty", {}, false});
  return cases;
}

class CatalogueGroups : public Catalogue, public testing::WithParamInterface<GroupCase> {};

TEST_P(CatalogueGroups, AreCheckedAtStart) {
  open(GetParam().records);
  EXPECT_EQ(catalogue_state().catalogue_ok, GetParam().accepted);
  // A refusal because of the groups is not an I/O failure: catalogue_ok alone tells of it and the
  // code stays 0.
  EXPECT_EQ(rs().io_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueGroups, testing::ValuesIn(group_cases()),
                         [](const testing::TestParamInfo<GroupCase>& p) { return std::string(p.param.name); });

TEST_F(Catalogue, AMissingFileLeavesItsCode) {
  // Only the directory is made, so the opening fails on the file itself and not on its path.
  drives.mkdir('C', "WTELMORD/TDB");
  open_catalogue("\\WTELMORD\\TDB");
  EXPECT_FALSE(catalogue_state().catalogue_ok);
  EXPECT_EQ(rs().io_code, platform::file_not_found);
  // The pending result has moved into io_code. Left pending, it would surface at the next
  // unrelated I/O check.
  EXPECT_EQ(platform::peek_io_result(), 0);
}

TEST_F(Catalogue, MoreThanFiveThousandRecordsAreRefused) {
  auto records = seven();
  while (records.size() < 5000) records.push_back({'U', static_cast<uint16_t>(records.size()), "u"});
  open(records);
  EXPECT_TRUE(catalogue_state().catalogue_ok);
  // The loop numbers each added record by the list's size before it, so the 5000th record, the
  // last one allowed, is U 4999.
  EXPECT_EQ(read_catalogue_record('U', 4999), "u");
  records.push_back({'U', 60000, "one too many"});
  open(records);
  EXPECT_FALSE(catalogue_state().catalogue_ok);
}

// The index is read in runs of records: groups that begin and end on either side of a run's
// edge, and a record that is a run's last or the next run's first, are all found.
TEST_F(Catalogue, TextsAroundTheEdgesOfAReadRunAreFound) {
  // The letters must rise, because a lower one would join the group before it instead of starting
  // its own.
  const std::string_view kinds = "EFHIKTU";
  const int sizes[] = {63, 1, 64, 2, 60, 70, 5};  // groups end at records 63, 64, 128, 130, ...
  std::vector<CatalogueRecord> records;
  // The running totals are 63, 64, 128, 130, 190, 260 and 265: F is the single record 64, and H
  // fills 65 to 128 exactly.
  for (std::size_t g = 0; g < kinds.size(); ++g)
    for (int n = 1; n <= sizes[g]; ++n)
      records.push_back({kinds[g], static_cast<uint16_t>(n), std::string(1, kinds[g]) + std::to_string(n)});
  open(records);
  ASSERT_TRUE(catalogue_state().catalogue_ok);
  for (const CatalogueRecord& r : records) EXPECT_EQ(read_catalogue_record(r.kind, r.number), r.text);
  // E ends at number 63, so 64 is one past its group and must not be answered from the records
  // that follow. This miss comes last because it clears catalogue_ok.
  EXPECT_EQ(read_catalogue_record('E', 64), "");
}

TEST_F(Catalogue, AnEntryLaterInTheFileOfTheLastGroupIsFoundThere) {
  auto records = seven();
  records.push_back({'E', 2, "in the U group"});
  open(records);
  ASSERT_TRUE(catalogue_state().catalogue_ok);
  // The record is indexed with the U group, so it is not found as an E text.
  EXPECT_EQ(read_catalogue_record('E', 2), "");
  // The miss clears the flag although the opening succeeded, so the flag tells about the opening
  // only until the next lookup.
  EXPECT_FALSE(catalogue_state().catalogue_ok);
}

// Two records with one number do not stop a lookup; the one earlier in the file wins, so
// reordering a file can change the text shown.
TEST_F(Catalogue, TheFirstOfTwoRecordsWithOneNumberIsFound) {
  open({{'E', 5, "erster"}, {'E', 5, "zweiter"}, {'F', 1, "f"}, {'H', 1, "h"}, {'I', 1, "i"},
        {'K', 1, "k"}, {'T', 1, "t"}, {'U', 1, "u"}});
  EXPECT_EQ(error_text(5), "erster");
}

TEST_F(Catalogue, FetchesByKindAndNumberAndCutsToTheRoutinesResult) {
  auto records = window_texts();
  // Both stored texts have 90 characters, so the 80 and 90 expected below come from the routines:
  // plain_text cuts its result, info_text returns it whole.
  records = with_text(records, 'T', 20, std::string(90, 't'));
  records = with_text(records, 'I', 20, std::string(90, 'i'));
  open(records);
  // With reports switched on, a miss in one of these fetches would leave an event, which the last
  // check rules out.
  catalogue_state().report_missing_texts = 1;
  EXPECT_EQ(plain_text(9604), cp1252("Schließen"));
  EXPECT_EQ(title_text(2300), "Titel");
  EXPECT_EQ(question_text(5), "Weitermachen");
  EXPECT_EQ(plain_text(20).size(), 80u);
  EXPECT_EQ(info_text(20).size(), 90u);
  // The same number under another kind is another text.
  EXPECT_EQ(info_text(1), "Meldung eins");
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(Catalogue, TheInsertGoesToTheFirstPlaceholderOnly) {
  open(with_text(window_texts(), 'I', 3, "A $$$ B $$$ C"));
  // info_text takes its insert from the run state and empties it, which is why the second call
  // finds none.
  rs().msg_insert = "x";
  EXPECT_EQ(info_text(3), "A x B $$$ C");
  // Without an insert the placeholder simply goes.
  EXPECT_EQ(info_text(3), "A  B $$$ C");
}

TEST_F(Catalogue, AStaleInsertIsShownByTheNextTextAndThenEmptied) {
  open(window_texts());
  rs().msg_insert = "D";
  EXPECT_EQ(info_text(1), "Meldung eins");  // no placeholder: the insert is used up all the same
  EXPECT_TRUE(rs().msg_insert.empty());
  rs().msg_insert = "E";
  // Filled for a text that was never shown: the next I text carries it.
  EXPECT_EQ(question_text(5), "Weitermachen");
  // Fetching a question text neither uses nor clears msg_insert, so a value set too early lives on
  // until an info text is fetched.
  EXPECT_EQ(rs().msg_insert.str(), "E");
  EXPECT_EQ(info_text(2), cp1252("Laufwerk E prüfen"));
  EXPECT_EQ(info_text(2), cp1252("Laufwerk  prüfen"));
}

TEST_F(Catalogue, ErrorInsertServesOneErrorTextEvenAMissingOne) {
  open(window_texts());
  rs().error_insert = "STAMM.DAT";
  // There is no E text 4711, yet the insert is cleared. Otherwise the file name would turn up in
  // the next, unrelated error text.
  EXPECT_EQ(error_text(4711), "");
  EXPECT_TRUE(rs().error_insert.empty());
  rs().error_insert = "STAMM.DAT";
  EXPECT_EQ(error_text(7), "Fehler sieben: STAMM.DAT fehlt");
  EXPECT_EQ(error_text(7), "Fehler sieben:  fehlt");
}

TEST_F(Catalogue, AnInsertIsCutToEightyAndTheResultTo164) {
  open(with_text(window_texts(), 'F', 9, std::string(40, 'a') + "$$$" + std::string(47, 'b')));
  const std::string insert(100, 'x');
  const std::string text = catalogue_lookup('F', 9, insert);
  // The insert of 100 is cut to 80 first, giving 40 + 80 + 47 = 167 characters. The cut to 164
  // then takes the last three b's, leaving 44.
  EXPECT_EQ(text, std::string(40, 'a') + std::string(80, 'x') + std::string(44, 'b'));
}

struct MissingCase {
  char kind;
  uint16_t number;
  const char* box_text;
};

class CatalogueMissing : public Catalogue, public testing::WithParamInterface<MissingCase> {};

TEST_P(CatalogueMissing, IsReportedOncePerFetch) {
  open(window_texts());
  catalogue_state().report_missing_texts = 1;
  ui.answer("info");
  EXPECT_EQ(catalogue_lookup(GetParam().kind, GetParam().number, "x"), "");
  const auto boxes = ui.of_kind("info");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "TEXTDAT-Fehler");
  EXPECT_EQ(boxes[0].text, GetParam().box_text);
  EXPECT_EQ(boxes[0].detail, "-,-");
}

// The number is padded with spaces to four places but not cut: 201 gets one space, 2 gets three,
// and 12345 takes five places. Q is a letter without a group and is reported just like a missing
// number.
INSTANTIATE_TEST_SUITE_P(Cases, CatalogueMissing,
                         testing::Values(MissingCase{'T', 9611, "TEXTDAT not ok.:T9611"},
                                         MissingCase{'E', 201, "TEXTDAT not ok.:E 201"},
                                         MissingCase{'K', 2, "TEXTDAT not ok.:K   2"},
                                         MissingCase{'U', 12345, "TEXTDAT not ok.:U12345"},
                                         MissingCase{'Q', 1, "TEXTDAT not ok.:Q   1"}),
                         [](const testing::TestParamInfo<MissingCase>& p) {
                           return std::string(1, p.param.kind) + std::to_string(p.param.number);
                         });

TEST_F(Catalogue, MissingHelpLinesAndTextsBeforeTheStartAreSilent) {
  open(window_texts());
  catalogue_state().report_missing_texts = 1;
  // A help topic need not fill all its lines, so a missing H text raises no report even with
  // reports on. The other kinds below are silent because the flag is 0.
  EXPECT_EQ(catalogue_lookup('H', 9652, ""), "");
  catalogue_state().report_missing_texts = 0;
  EXPECT_EQ(plain_text(1), "");
  EXPECT_EQ(info_text(4711), "");
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(Catalogue, AReportWhoseOwnButtonTextsAreMissingOpensNoFurtherReport) {
  // The report box fetches button texts itself. With these two gone it misses texts while a report
  // is already open, and reporting those too would nest one box in another.
  auto records = without_text(without_text(window_texts(), 'T', 9603), 'T', 9608);
  open(records);
  catalogue_state().report_missing_texts = 1;
  ui.answer("info");
  EXPECT_EQ(plain_text(9605 + 1000), "");
  ASSERT_EQ(ui.of_kind("info").size(), 1u);
  EXPECT_EQ(ui.of_kind("info")[0].text, "TEXTDAT not ok.:T10605");
  // After the report the next missing text is reported again.
  ui.answer("info");
  EXPECT_EQ(plain_text(9603), "");
  // of_kind counts from the start of the test: one box for T10605 and one for T9603.
  EXPECT_EQ(ui.of_kind("info").size(), 2u);
}

TEST_F(Catalogue, ARecordChangedSinceTheStartIsNotFound) {
  open(window_texts());
  catalogue_state().report_missing_texts = 1;
  // Same file size, but the record where T9604 stood now holds another number.
  auto changed = window_texts();
  for (auto& r : changed)
    if (r.kind == 'T' && r.number == 9604) r.number = 9699;
  drives.write('C', "WTELMORD/TDB/text.txt", encode_catalogue(changed));
  ui.answer("info");
  // The index still dates from the opening and leads to the old place. The record found there
  // carries 9699, so its text must not pass for 9604.
  EXPECT_EQ(plain_text(9604), "");
  EXPECT_EQ(ui.of_kind("info").size(), 1u);
  // One record that no longer matches does not spoil the catalogue; the others can still be
  // fetched.
  EXPECT_EQ(plain_text(9603), "Abbrechen");
}

TEST_F(Catalogue, AFetchIgnoresAnEarlierUncheckedCodeAndLeavesNoneBehind) {
  open(window_texts());
  catalogue_state().report_missing_texts = 1;
  // Leaves a failure code pending, as an unchecked operation would. The fetch has to drop it
  // before its own I/O, or a good read would look like a failed one.
  platform::fail_io(platform::access_denied);
  EXPECT_EQ(plain_text(9603), "Abbrechen");
  EXPECT_TRUE(catalogue_state().catalogue_ok);
  EXPECT_EQ(platform::peek_io_result(), 0);
  EXPECT_TRUE(ui.events.empty());
}

TEST_F(Catalogue, AFetchReadsOneRecordWhateverTheCatalogueSize) {
  auto records = window_texts();
  for (uint16_t n = 0; n < 3000; ++n) records = with_text(records, 'I', static_cast<uint16_t>(20000 + n), "i");
  open(records);
  ASSERT_TRUE(catalogue_state().catalogue_ok);
  // Writing and opening the catalogue may count as well, so only the difference is compared.
  const int64_t before = platform::file_op_count();
  EXPECT_EQ(plain_text(9929), "Schwerer Fehler");
  EXPECT_EQ(platform::file_op_count() - before, 2);  // one seek, one read
  // A number the index lacks touches the file not at all.
  const int64_t again = platform::file_op_count();
  EXPECT_EQ(read_catalogue_record('T', 4711), "");
  EXPECT_EQ(platform::file_op_count(), again);
}

TEST_F(Catalogue, BeforeAnyOpenEveryFetchIsEmptyAndSilent) {
  EXPECT_EQ(plain_text(9603), "");
  EXPECT_EQ(info_text(1), "");
  EXPECT_TRUE(ui.events.empty());
}

}  // namespace
