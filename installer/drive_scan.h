// Looking for earlier installations on drives C to Z and proposing a target drive.
#pragma once

// Fills found_drives and found_drive_count with the drives (in letter order, at most 10) whose
// root holds an entry named WTELMORD, folder or file, in any letter case. Probing a drive that
// is not mapped or not ready yields no hit and no message. The drives are probed all at once,
// each apart from the program (platform/drive_probe); one that has not answered within
// drive_scan_bound_ms is left out and named in the log. scan_drives waits for the scan; the
// setup window starts it, keeps answering the person, and finishes it when it is done.
void scan_drives();
constexpr int drive_scan_bound_ms = 2000;
void start_drive_scan();
// True when every drive has answered or the bound has passed; waits at most wait_ms.
bool drive_scan_done(int wait_ms);
// Fills found_drives from the answers; the drives still silent are left behind.
void finish_drive_scan();
// Leaves a scan under way (the run began before it ended); nothing is filled.
void abandon_drive_scan();

// Looks at the target drive `letter` from a child before the run touches it, under the scan's
// bound: the root, the installation and data folders. A drive that does not answer is named in a
// message box; false then, and the run must not touch the drive.
bool target_answers(char letter);

// Puts the proposal into the setup window's letter field: no hit keeps it, one hit is taken,
// several are offered in the drive choice window (chosen_index holds the pick, 0 none).
void propose_drive();
