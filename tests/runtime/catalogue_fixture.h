// Test helpers for the runtime: catalogue records and catalogue files on a temporary drive.
#pragma once

#include <string>
#include <vector>

#include "runtime/catalogue_format.h"
#include "tests/support/test_drives.h"

// One record per kind plus every caption text the message windows fetch.
std::vector<CatalogueRecord> window_texts();
// Writes the records as \WTELMORD\TDB\text.txt on `drive` (folder tree created).
void put_catalogue(const TempDrives& drives, const std::vector<CatalogueRecord>& records,
                   char drive = 'C');
// The record with the given kind and number replaced or added at the end of its group.
std::vector<CatalogueRecord> with_text(std::vector<CatalogueRecord> records, char kind,
                                       uint16_t number, const std::string& utf8_text);
std::vector<CatalogueRecord> without_text(std::vector<CatalogueRecord> records, char kind,
                                          uint16_t number);
