// Looking for earlier installations on drives C to Z and proposing a target drive.
#pragma once

// Fills found_drives and found_drive_count with the drives (in letter order, at most 10) whose
// root holds an entry named WTELMORD, folder or file, in any letter case. Probing a drive that
// is not mapped or not ready yields no hit and no message.
void scan_drives();

// Puts the proposal into the setup window's letter field: no hit keeps it, one hit is taken,
// several are offered in the drive choice window (chosen_index holds the pick, 0 none).
void propose_drive();
