// Copying one file, and the documents and example backup set that come with the medium.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Copies source to target (by their whole names) in runs of up to 256 KiB, after checking that
// the current drive has the source's size plus 4,096 bytes free. A target that is the source
// itself is left as it is (true). Silent; io_code holds the result of opening the source and,
// when reached, of creating the target.
bool copy_file(std::string_view source, std::string_view target);

// The four documents' file names (Windows-1252), in the order they are copied.
std::vector<std::string> document_names();
// The example backup set's two files: its directory file (.W01) and its data file.
std::vector<std::string> example_set_names();

// The four documents from source_dir into \WTELMORD of the current drive, then, when the
// medium carries it, the example backup set into the backup folder of drive C.
void copy_documents();
