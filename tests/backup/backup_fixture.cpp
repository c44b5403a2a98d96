// The shared set-up of the backup tests.
#include "tests/backup/backup_fixture.h"


// Opens the catalogue when a BackupTest is constructed, builds expected texts as "id <insert>",
// and filters the scripted events down to the texts of kind "info".
void open_test_catalogue(const TempDrives& drives, char drive) {
  ASSERT_TRUE(open_engine_catalogue(drives, drive));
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
