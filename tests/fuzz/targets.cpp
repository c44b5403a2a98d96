// The fuzz targets: the real routine on drives the target plants (tests/fuzz/harness.h), then
// the rules.
#include "tests/fuzz/targets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/backup_state.h"
#include "backup/backup_window.h"
#include "backup/set_format.h"
#include "conversion/data_files.h"
#include "conversion/umsetzrout.h"
#include "installer/archive_format.h"
#include "installer/extraction.h"
#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/record_file.h"
#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"
#include "runtime/constants.h"
#include "runtime/messages.h"
#include "runtime/run_state.h"
#include "tests/fuzz/harness.h"

using namespace fuzz;

// ---- Installation archive ----

int fuzz_extract(const uint8_t* data, std::size_t size) {
  // Only D may change in this run, and only below its WTELMORD folder. E holds the medium and C is
  // there with nothing planted by this target.
  World w("CDE");
  for (const char* f : {"WTELMORD/TMR", "WTELMORD/TDB", "WTELMORD/SPOOL", "WTELMORD/BILDER"})
    w.mkdir('D', f);
  // A fixed figure for D, so that the room really left on the host does not decide how the
  // extraction goes.
  platform::set_free_space_override('D', 500000000);
  if (platform::set_current_dir("D:\\") != 0) fail("drive D is not usable");
  rs().source_dir = "E:\\";
  const std::string_view bytes = as_text(data, size);
  // substr clips at the end of the input, so a short input plants a short directory file, and an
  // empty input an empty one.
  w.put('E', std::string(archive_directory_name), bytes.substr(0, archive_directory_size));
  // The size test is needed because substr throws when its start lies past the end. With a
  // directory of 1891 bytes, an input of 2000 leaves 109 bytes of stream, and one of 1891 or fewer
  // an empty stream.
  w.put('E', std::string(archive_stream_name),
          size > archive_directory_size ? bytes.substr(archive_directory_size) : std::string_view());
  // Entries of the seed archives, planted as links: unpacking replaces them, never writes
  // through them.
  plant_links(w, 'D', {"WTELMORD/TDB/text.txt", "WTELMORD/BILDER/two.bin"}, {"WTELMORD/TMR/prog.txt"});

  // Taken after the last planting and before the routine. Anything planted later would count as a
  // change made by the extraction.
  const Tree& before = w.before();
  const bool ended = ends_program(extract_archive);
  changes_only_under(before, w.after(), {"drive_d/WTELMORD/"}, "the extraction");
  // run_ok counts only when the routine came back by itself. A run that ended the program is not
  // whole, whatever the flag holds.
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the extraction", ended);

  if (last_whole) {
    // This test must come before the copy below, which reads archive_directory_size bytes from
    // data without looking at size. It relies on fail not returning.
    if (size < archive_directory_size) fail("extraction succeeded without a whole directory");
    ArchiveDirectoryRecord record;
    std::copy(data, data + archive_directory_size, record.begin());
    const ArchiveDirectory dir = decode_archive_directory(record);
    // The count comes out of the input and bounds the loop below, so it is checked before it
    // indexes dir.entries.
    if (dir.count > archive_max_entries) fail("extraction succeeded with an impossible count");
    for (std::size_t k = 0; k < dir.count; ++k) {
      const std::string& name = dir.entries[k].name;
      // Entries without a name are passed over. For the others only the file's presence is asked,
      // not its contents.
      if (!name.empty() && !platform::file_exists(name))
        fail("extraction succeeded but " + name + " is missing");
    }
  }
  return 0;
}

// ---- Message catalogue ----

int fuzz_catalogue(const uint8_t* data, std::size_t size) {
  World w("C");
  // Cleared first because the real value is set inside the lambda below. If the opening ended the
  // program, the result of the previous input would otherwise stand.
  last_whole = false;
  const std::string_view bytes = as_text(data, size);
  w.put('C', "WTELMORD/TDB/text.txt", bytes);
  const Tree& before = w.before();

  // The same bytes decoded directly, without the file and its index, serve as the reference for
  // each text fetched below.
  const CatalogueDecode file = decode_catalogue(bytes);
  // Five fixed numbers, among them both ends of the 16-bit range, are asked for whether the file
  // has them or not. Numbers from the file fill the set up to 48, and repeated ones take no room.
  // With nine kinds that makes at most 432 single fetches per input.
  std::set<uint16_t> numbers{0, 1, 32, 9603, 65535};
  for (const auto& r : file.records) {
    if (numbers.size() >= 48) break;
    numbers.insert(r.number);
  }
  // Any record with this kind and number will do. Where a file holds two texts under one number,
  // either counts as the file's own.
  auto in_file = [&](char kind, uint16_t number, const std::string& text) {
    return std::any_of(file.records.begin(), file.records.end(), [&](const CatalogueRecord& r) {
      return r.kind == kind && r.number == number && r.text == text;
    });
  };

  const bool ended = ends_program([&] {
    open_catalogue("C:\\WTELMORD\\TDB");
    // Kept apart because the checks below read the same flag again after each fetch, where it
    // tells how that fetch went.
    const bool opened = catalogue_state().catalogue_ok;
    last_whole = opened;
    // After a failed opening the incomplete index may still find texts; they too must be the
    // file's own.
    for (char kind : std::string_view("EFHIKTUA\xC4")) {
      for (uint16_t n : numbers) {
        const std::string t = read_catalogue_record(kind, n);
        // Two rules for one fetch: with the flag set, the text must stand in the file under this
        // kind and number; with the flag clear, the text must be empty.
        if (catalogue_state().catalogue_ok && !in_file(kind, n, t))
          fail(std::string("text ") + kind + std::to_string(n) + " is not the file's");
        if (!catalogue_state().catalogue_ok && !t.empty()) fail("a text came with a failed fetch");
      }
    }
    // The fetches of every kind, with inserts that hold the placeholder themselves.
    set_missing_text_report(show_text_box);
    catalogue_state().report_missing_texts = opened ? 1 : 0;
    for (uint16_t n : numbers) {
      // Set anew for each number, since error_text must use the insert up. The 73 characters
      // nearly fill the limit of 80, so any longer text around the placeholder has to be cut.
      rs().error_insert = std::string(70, 'e') + "$$$";
      if (error_text(n).size() > 80) fail("error text longer than 80");
      if (!rs().error_insert.empty()) fail("error insert not used up");
      if (question_text(n).size() > 164) fail("question text longer than 164");
      // 103 characters against a limit of 164, here with the placeholder at the front of the
      // insert instead of the end.
      rs().msg_insert = "$$$" + std::string(100, 'i');
      if (info_text(n).size() > 164) fail("info text longer than 164");
      if (!rs().msg_insert.empty()) fail("message insert not used up");
      if (plain_text(n).size() > 80) fail("caption longer than 80");
      if (title_text(n).size() > 80) fail("title longer than 80");
    }
  });
  // The other targets accept a routine that ends the program and then check less. Here it is a
  // broken rule in itself.
  if (ended) fail("fetching texts ended the program");
  check_files_closed(w, "the catalogue", ended);
  close_catalogue();
  // The empty list allows no place for changes: reading texts must leave every file as it was
  // planted.
  changes_only_under(before, w.after(), {}, "the catalogue");
  return 0;
}

// ---- Backup set ----

namespace {

// After a restore reported success: the directory is sound, and every file it names holds
// exactly the records its blocks carry (the last entry of a name wins).
void check_restored_set(std::string_view directory, std::string_view stream) {
  // decode_set_directory gets a bare pointer, so the whole directory must be there before the
  // call.
  if (directory.size() < set_directory_size) fail("restore succeeded without a whole directory");
  SetDirectory dir;
  if (!decode_set_directory(reinterpret_cast<const uint8_t*>(directory.data()), backup_block_size,
                            dir))
    fail("restore succeeded with a damaged directory");
  // Keyed by the path in capitals, so names that differ only in case are one file. If "a.dat" with
  // 3 records is followed by "A.DAT" with 5, only the 5 records are expected.
  std::map<std::string, std::pair<std::string, int64_t>> expected;  // upper path -> path, bytes
  std::vector<uint8_t> block(backup_block_size);
  std::size_t offset = 0;
  for (const auto& e : dir.entries) {
    int64_t records = 0;
    // offset is not reset between entries, as their blocks lie end to end in the stream. After an
    // entry of 2 blocks the next one starts at block 2. An entry replaced by a later one of the
    // same name still moves the offset on.
    for (uint16_t b = 0; b < e.block_count; ++b, offset += backup_block_size) {
      // The buffer serves for all blocks. Without clearing it, a short last block would be
      // followed by bytes of the block before.
      std::fill(block.begin(), block.end(), 0);
      // The last block may be cut short and later ones may be absent altogether, which gives 0.
      // The min in the copy below then keeps the source pointer at the end of the stream instead
      // of past it.
      const std::size_t valid =
          offset < stream.size() ? std::min<std::size_t>(backup_block_size, stream.size() - offset) : 0;
      std::copy_n(stream.data() + std::min(offset, stream.size()), valid, block.begin());
      std::vector<BlockItem> items;
      if (!decode_block(block.data(), valid, e.record_size, items))
        fail("restore succeeded over a damaged block of " + e.path);
      records += static_cast<int64_t>(items.size());
    }
    // Assignment, not insertion, lets the last entry of a name win. An entry without blocks
    // expects a file of 0 bytes.
    expected[upper(e.path)] = {e.path, records * e.record_size};
  }
  for (const auto& [key, want] : expected) {
    const int64_t got = dos_file_size(want.first);
    if (got != want.second)
      fail("restored " + want.first + " holds " + std::to_string(got) + " bytes, the set " +
           std::to_string(want.second));
  }
}

}  // namespace

// Plants old data on C and the input as a set on D, runs the restore, and then holds it to one of
// two rules. After a whole success the data must match the set; after a failure that returned, the
// data must be as before, apart from the master file. The checks on places, file mode, open files
// and temporary files apply in every case, also when the routine ended the program.
int fuzz_restore(const uint8_t* data, std::size_t size) {
  World w("CD");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  // Old contents of one record each, all 'o', so that a restore which fails halfway shows up as a
  // difference from the planted state.
  w.put('C', "WTELMORD/TMR/STAMM.DAT", std::string(608, 'o'));
  w.put('C', "WTELMORD/TMR/PP.DAT", std::string(1198, 'o'));
  rs().data_drive = "C:";
  rs().restore_unattended = 1;
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");
  const std::string_view bytes = as_text(data, size);
  const std::string_view directory = bytes.substr(0, set_directory_size);
  const std::string_view stream =
      size > set_directory_size ? bytes.substr(set_directory_size) : std::string_view();
  w.put('D', "WSICH-TELMORD/TMR00001.W01", directory);
  w.put('D', "WSICH-TELMORD/TMR00001.001", stream);
  plant_links(w, 'C', {"WTELMORD/TMR/TEICH.DAT", "WTELMORD/TMR/~HALLE.DAT"}, {"WTELMORD/TMR/BRUT.DAT"});

  const Tree& before = w.before();
  const bool ended = ends_program([] { run_backup_window(2300, false, false, 'D'); });
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/"}, "the restore");
  // The file mode outlives the routine, so whatever runs next in this process would inherit it.
  if (platform::file_mode() != platform::FileMode::read_write)
    fail("the restore left the read-only file mode behind");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the restore", ended);
  const std::string tmr = "drive_c/WTELMORD/TMR/";
  for (const auto& [path, content] : after) {
    auto old = before.find(path);
    // A path beginning with "~" may remain only if it was there before with the same content. That
    // exception is needed for the planted ~HALLE.DAT; any other such file is a leftover.
    if (path.rfind(tmr + "~", 0) == 0 && (old == before.end() || old->second != content))
      fail("the restore left its temporary file " + path);
  }
  if (last_whole) {
    // The set is checked from the input's own bytes, not from the files on drive D.
    check_restored_set(directory, stream);
    // The master file is there with at least one whole record: the next start reads it.
    const std::string master = d.read('C', "WTELMORD/TMR/STAMM.DAT");
    // With records of 608 bytes, sizes of 608 and 1216 pass, while 0 and 700 fail.
    if (master.size() < stamm_record_size || master.size() % stamm_record_size != 0)
      fail("a whole restore left a master file of " + std::to_string(master.size()) + " bytes");
  } else if (!ended) {
    // A failed restore changes no data file; only the master file may go, marking the data as
    // incomplete.
    for (const auto& [path, content] : after) {
      // Looks only at the data folder. The master file is compared in capitals, so it is exempt
      // however its name is written on the drive.
      if (path.rfind(tmr, 0) != 0 || upper(path.substr(tmr.size())) == "STAMM.DAT") continue;
      auto old = before.find(path);
      if (old == before.end() || old->second != content) fail("a failed restore changed " + path);
    }
  }
  return 0;
}

// ---- Sequence file ----

namespace {

// A small data folder: one record in every file of the table, a marker in its first byte.
void put_small_data(World& w) {
  // Built by the first input and kept for the whole process, so later inputs only plant the
  // finished records again.
  static const auto* files = [] {
    auto* all = new std::vector<std::pair<std::string, std::string>>;
    int marker = 1;
    for (const auto& e : data_file_table) {
      if (e.file_name.empty()) continue;
      std::string record(e.record_size, '\0');
      // The marker goes up only for entries that have a file name, so the planted files carry 1,
      // 2, 3 and so on without gaps.
      record[0] = static_cast<char>(marker++);
      all->emplace_back("WTELMORD/TMR/" + std::string(e.file_name), std::move(record));
    }
    return all;
  }();
  for (const auto& [rel, record] : *files) w.put('C', rel, record);
}

// Accepts exactly "TMR", five digits and the four characters of the extension, as in TMR00001.001.
// The length is tested first, so the positions used below exist.
bool is_set_file_name(const std::string& name, std::string_view extension) {
  if (name.size() != 12 || name.compare(0, 3, "TMR") != 0 || name.compare(8, 4, extension) != 0)
    return false;
  return std::all_of(name.begin() + 3, name.begin() + 8,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Runs a real backup from C to D with the input as its sequence file. It then works out from the
// two trees which files on D are new, and checks them together with the sequence record. A failed
// backup must leave no new set, a whole one exactly one pair of files.
int fuzz_sequence(const uint8_t* data, std::size_t size) {
  World w("CD");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  put_small_data(w);
  const std::string_view bytes = as_text(data, size);
  w.put('C', "WTELMORD/ss.dat", bytes);
  // Set 1, the number a restarted sequence reuses, is a link; set 2's directory dangles.
  plant_links(w, 'D', {"WSICH-TELMORD/TMR00001.001", "WSICH-TELMORD/TMR00001.W01"},
              {"WSICH-TELMORD/TMR00002.W01"});
  platform::set_free_space_override('D', 500000000);
  rs().data_drive = "C:";
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");

  const Tree& before = w.before();
  const bool ended = ends_program([] { run_backup_window(2301, true, false, 'D'); });
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/", "drive_d/WSICH-TELMORD/"}, "the backup");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the backup", ended);
  // A run that ended the program is held only to the checks so far; the rules below need a routine
  // that returned.
  if (ended) return 0;

  std::vector<std::string> new_sets;
  for (const auto& [path, content] : after) {
    auto old = before.find(path);
    // Changed paths count as well as new ones. A planted link that the backup replaces by a file
    // is found this way, since its tree entry turns from "link:" to "file:".
    if (path.rfind("drive_d/", 0) == 0 && (old == before.end() || old->second != content))
      new_sets.push_back(path);
  }
  const std::string sequence = d.read('C', "WTELMORD/ss.dat");
  if (rs().run_ok != 1) {
    if (!new_sets.empty()) fail("a failed backup left " + new_sets.front());
    // Only a file with at least one full record must survive a failed backup unchanged. A shorter
    // one holds no readable number and may be rewritten.
    if (size >= static_cast<std::size_t>(sequence_record_size) && sequence != bytes)
      fail("a failed backup changed a readable sequence file");
    return 0;
  }
  // A whole set under a name the set choice can list, and the sequence moved on to a number
  // the next backup can name.
  if (new_sets.size() != 2) fail("a backup wrote " + std::to_string(new_sets.size()) + " files");
  const std::string prefix = "drive_d/WSICH-TELMORD/";
  // The tree is sorted by path and '0' comes before 'W', so of one pair the .001 file is first and
  // the .W01 file second. The min keeps substr from throwing on a path shorter than the prefix;
  // the name is then empty and fails the test below.
  const std::string data_name = new_sets[0].substr(std::min(prefix.size(), new_sets[0].size()));
  const std::string dir_name = new_sets[1].substr(std::min(prefix.size(), new_sets[1].size()));
  // Both names must also agree in their first eight characters: TMR00007.001 goes with
  // TMR00007.W01, not with TMR00008.W01.
  if (!is_set_file_name(data_name, ".001") || !is_set_file_name(dir_name, ".W01") ||
      data_name.compare(0, 8, dir_name, 0, 8) != 0)
    fail("the new set is named " + data_name + " and " + dir_name);
  // decode_sequence reads through a bare pointer, so a full record must be there first.
  if (sequence.size() < static_cast<std::size_t>(sequence_record_size))
    fail("the sequence file lost its record");
  const SequenceRecord after_rec = decode_sequence(reinterpret_cast<const uint8_t*>(sequence.data()));
  // Both ends are allowed: 0 and 9998 pass, -1 and 9999 fail.
  if (after_rec.last_number < 0 || after_rec.last_number > 9998)
    fail("the sequence file now holds " + std::to_string(after_rec.last_number));
  return 0;
}

// ---- Version conversion ----

namespace {

// The order is part of the input format: the position here selects the control byte and the slice
// of the body.
const YearlyLayout* const yearly_files[] = {&teich_layout, &halle_layout, &brut_layout,
                                            &futter_layout, &kalk_layout};

// The bytes of one yearly file as the input describes it; nullopt-like flag for a missing file.
bool yearly_file(std::string_view rest, int index, const YearlyLayout& layout, std::string& out) {
  // On both early returns out keeps its old contents, so the caller has to clear it.
  if (rest.size() <= static_cast<std::size_t>(index)) return false;
  const auto control = static_cast<uint8_t>(rest[index]);
  if ((control & 0x40) != 0) return false;
  const std::string_view body = rest.size() > 5 ? rest.substr(5) : std::string_view();
  // With 28 bytes of rest the body has 23 and a slice 4. Files 0 to 3 get 4 bytes each, and file 4
  // takes the 7 from position 16 on. A body under 5 bytes gives slices of 0, and all of it goes to
  // the last file.
  const std::size_t slice = body.size() / 5;
  const std::string_view part =
      body.substr(slice * index, index == 4 ? std::string_view::npos : slice);
  const std::size_t records = control & 31;
  std::size_t length = records * layout.record_size;
  // Control byte 0x23 with a part of 7 bytes gives three whole records and 7 bytes more, if a
  // record is longer than 7. An empty part, or one that is a multiple of the record size, adds
  // nothing.
  if ((control & 0x20) != 0) length += part.size() % layout.record_size;
  out.assign(length, '\0');
  // The test also guards the modulo against a part of size 0; the file then keeps the zeros from
  // assign.
  if (!part.empty())
    for (std::size_t i = 0; i < length; ++i) out[i] = part[i % part.size()];
  return true;
}

std::string tmr(std::string_view name) { return "WTELMORD/TMR/" + std::string(name); }

}  // namespace

// Plants a data folder from the input, converts it and sorts the outcome by how the run went and
// which version the master record named. An ended run must keep the old mark, a refused one must
// change nothing, and a whole one must carry the current mark. The yearly files are examined only
// when the old version was 1.1, 1.2 or 1.3.
int fuzz_conversion(const uint8_t* data, std::size_t size) {
  World w("C");
  TempDrives& d = w.drives;
  put_catalogue(w, 'C');
  rs().data_drive = "C:";
  if (platform::set_current_dir("C:\\") != 0) fail("drive C is not usable");
  const std::string_view bytes = as_text(data, size);
  const std::string stamm(bytes.substr(0, stamm_record_size));
  const std::string_view after_stamm =
      size > stamm_record_size ? bytes.substr(stamm_record_size) : std::string_view();
  const std::string pp(after_stamm.substr(0, pp_record_size));
  const std::string_view rest =
      after_stamm.size() > pp_record_size ? after_stamm.substr(pp_record_size) : std::string_view();
  w.put('C', tmr(stamm_file), stamm);
  w.put('C', tmr(pp_file), pp);
  // Kept between inputs, so that their room is: a yearly file may be more than half a megabyte.
  static std::array<std::string, 5> yearly;
  for (int i = 0; i < 5; ++i) {
    if (yearly_file(rest, i, *yearly_files[i], yearly[i])) w.put('C', tmr(yearly_files[i]->file_name), yearly[i]);
    else yearly[i].clear();
  }

  const Tree& before = w.before();
  const bool ended = ends_program(run_conversion);
  const Tree after = w.after();
  changes_only_under(before, after, {"drive_c/WTELMORD/TMR/"}, "the conversion");
  last_whole = !ended && rs().run_ok == 1;
  check_files_closed(w, "the conversion", ended);

  // Stays empty when the master record is incomplete. Empty is neither a known nor the current
  // version, so a conversion that reports success on such data breaks a rule below.
  std::string old_version;
  if (stamm.size() == stamm_record_size) {
    MasterRecord m;
    std::copy(stamm.begin(), stamm.end(), m.begin());
    old_version = get_data_version(m);
  }
  const std::string stamm_now = d.read('C', tmr(stamm_file));
  if (ended) {
    // A stopped conversion must be able to run again: the version mark stays as it was.
    const std::size_t at = master_offset::data_version, n = data_version_length + 1;
    // The length is tested before compare, which throws if its start lies past the end. Without a
    // whole record in the input there is no mark to hold the routine to.
    if (stamm.size() == stamm_record_size &&
        (stamm_now.size() < stamm_record_size || stamm_now.compare(at, n, stamm, at, n) != 0))
      fail("a stopped conversion changed the version mark");
    return 0;
  }
  const bool known_old = old_version == "1.1" || old_version == "1.2" || old_version == "1.3" ||
                         old_version == "2.0";
  if (rs().run_ok != 1) {
    if (before != after) fail("a refused conversion changed files");
    return 0;
  }
  if (old_version != current_data_version && !known_old)
    fail("version \"" + old_version + "\" counted as converted");
  if (stamm_now.size() < stamm_record_size) fail("stamm.dat lost its master record");
  MasterRecord now;
  std::copy_n(stamm_now.begin(), stamm_record_size, now.begin());
  if (get_data_version(now) != current_data_version) fail("converted data without the new mark");
  if (old_version == current_data_version) {
    if (before != after) fail("data at the current version were changed");
    return 0;
  }
  if (old_version == "2.0") return 0;
  // Older versions: every yearly file holds the empty years 2032 to 2042 in records 19 to 29,
  // and the years before keep their bytes.
  std::vector<uint8_t> empty(max_yearly_record_size);
  for (int i = 0; i < 5; ++i) {
    const YearlyLayout* l = yearly_files[i];
    const std::string name(l->file_name);
    const std::string_view now_bytes = file_view(d, 'C', tmr(name));
    const std::string& old_bytes = yearly[i];
    // At most records 0 to 18 are kept. An old file of 25 records must keep its first 19, while 19
    // to 24 have to become empty years; a file of 5 records and a bit must keep every byte.
    const std::size_t kept = std::min(old_bytes.size(), 19 * l->record_size);
    // Record 29 is the last one compared, so 30 records must be there for the comparisons below to
    // stay inside the file.
    if (now_bytes.size() < 30 * l->record_size) fail(name + " is shorter than 30 years");
    if (now_bytes.compare(0, kept, old_bytes, 0, kept) != 0) fail(name + " lost an old year");
    for (int k = 19; k <= 29; ++k) {
      make_empty_yearly_record(empty.data(), *l, static_cast<uint16_t>(first_year + k));
      if (now_bytes.compare(k * l->record_size, l->record_size,
                            reinterpret_cast<const char*>(empty.data()), l->record_size) != 0)
        fail(name + " record " + std::to_string(k) + " is not the empty year");
    }
  }
  return 0;
}
