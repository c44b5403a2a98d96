// Test helpers for the runtime.
#include "tests/runtime/catalogue_fixture.h"

#include <algorithm>

#include "runtime/text.h"

// Builds catalogue records for runtime tests and writes them, encoded, to a temporary drive. A
// test starts from the window_texts set, may pass it through with_text or without_text, which work
// on their own copy and can be chained, and hands the result to put_catalogue.
std::vector<CatalogueRecord> window_texts() {
  return {
      {'E', 9602, cp1252("Interner Fehler Nr.")},
      {'E', 9603, cp1252("Dateifehler")},
      {'E', 7, cp1252("Fehler sieben: $$$ fehlt")},
      {'F', 5, cp1252("Weitermachen")},
      {'H', 9650, cp1252("Allgemeine Hilfe")},
      {'H', 9651, cp1252("Zeile zwei")},
      {'H', 9659, cp1252("letzte Zeile")},
      {'I', 1, cp1252("Meldung eins")},
      {'I', 2, cp1252("Laufwerk $$$ prüfen")},
      {'I', 9601, cp1252("Weniger als $$$ MB frei")},
      {'K', 1, cp1252("nie gezeigt")},
      {'T', 9602, cp1252("Fehler")},
      {'T', 9603, cp1252("Abbrechen")},
      {'T', 9604, cp1252("Schließen")},
      {'T', 9605, cp1252("Frage")},
      {'T', 9606, cp1252("Ja")},
      {'T', 9607, cp1252("Nein")},
      {'T', 9608, cp1252("Hilfe")},
      {'T', 9609, cp1252("Information")},
      {'T', 9610, cp1252("Auf Wiedersehen")},
      {'T', 9929, cp1252("Schwerer Fehler")},
      {'U', 2300, cp1252("Titel")},
  };
}

void put_catalogue(const TempDrives& drives, const std::vector<CatalogueRecord>& records,
                   char drive) {
  drives.write(drive, "WTELMORD/TDB/text.txt", encode_catalogue(records));
}

std::vector<CatalogueRecord> with_text(std::vector<CatalogueRecord> records, char kind,
                                       uint16_t number, const std::string& utf8_text) {
  for (auto& r : records)
    if (r.kind == kind && r.number == number) {
      // Tests pass UTF-8, but records hold Windows-1252 bytes.
      r.text = cp1252(utf8_text);
      return records;
    }
  // Finds the first record of a later group, so the new one ends its own group: a new F text goes
  // just before the first H. With no later group, as for U, it is appended.
  auto at = std::find_if(records.begin(), records.end(), [&](const CatalogueRecord& r) {
    return catalogue_group(r.kind) > catalogue_group(kind);
  });
  records.insert(at, CatalogueRecord{kind, number, cp1252(utf8_text)});
  return records;
}

std::vector<CatalogueRecord> without_text(std::vector<CatalogueRecord> records, char kind,
                                          uint16_t number) {
  // Removes every match; a list without one comes back unchanged.
  std::erase_if(records, [&](const CatalogueRecord& r) { return r.kind == kind && r.number == number; });
  return records;
}
