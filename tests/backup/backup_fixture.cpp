// The shared set-up of the backup tests.
#include "tests/backup/backup_fixture.h"

#include "runtime/catalogue.h"
#include "runtime/catalogue_format.h"

namespace {

const std::vector<std::pair<char, std::vector<uint16_t>>> catalogue_numbers = {
    {'E', {9403, 9404, 9406, 9602, 9603}},
    {'F', {9910}},
    {'H', {942, 962}},
    {'I', {9403, 9404, 9405, 9406, 9407, 9408, 9409, 9410, 9414, 9415, 9910}},
    {'K', {1}},
    {'T', {9510, 9601, 9602, 9603, 9604, 9608, 9609, 9802, 9901, 9904, 9907, 9929}},
    {'U', {2300, 2301}},
};

}  // namespace

void open_test_catalogue(const TempDrives& drives, char drive) {
  std::vector<CatalogueRecord> records;
  for (const auto& [kind, numbers] : catalogue_numbers)
    for (uint16_t n : numbers)
      records.push_back({kind, n, std::string(1, kind) + std::to_string(n) + " <$$$>"});
  drives.write(drive, "WTELMORD/TDB/text.txt", encode_catalogue(records));
  open_catalogue(std::string(1, drive) + ":\\WTELMORD\\TDB");
  ASSERT_TRUE(catalogue_ok);
}

BackupTest::BackupTest() { open_test_catalogue(drives); }

std::string BackupTest::msg(const std::string& id, const std::string& insert) {
  return id + " <" + insert + ">";
}

std::vector<std::string> BackupTest::messages() const {
  std::vector<std::string> out;
  for (const auto& e : sui.events)
    if (e.kind == "info") out.push_back(e.text);
  return out;
}
