// The old files of a set that a backup replaced were kept aside ("~~TMR00003.001"); a backup
// stopped in the middle of the swap leaves them. These routines end the swap on the host folder.
#pragma once

#include <filesystem>

// In `folder`: where a kept set's data file stands under the set's own name, the new set is whole
// and the kept files go; where it does not, the kept files take the set's names back.
void put_back_kept_sets_in(const std::filesystem::path& folder);
