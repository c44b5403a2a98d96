// Program start of the setup: the single-instance guard and the setup window's activation.
#pragma once

#include <string>

// Takes the named locks of the application and its two companion tools (a second setup finds the
// first one held). The first one already held elsewhere, or that the lock folder cannot hold, is
// reported in a plain message box and ends the process (status 1).
void acquire_instance_guard();

// A start folder without the installation archive is no medium, and one whose drive path does not
// fit source_dir (255 characters with its backslash) cannot be named: says so in a plain message
// box, naming the folder (and how to start from a medium), and ends the process (status 1) before
// any window asks for a drive and before anything is written.
void refuse_start_without_medium();

// A medium on a drive that does not answer (its reads hang, as on a network mount whose server
// is gone) is looked at first from a child, under the drive bound: silent, it is named in a plain
// message box and the process ends (status 1), never waiting on the drive itself.
void refuse_silent_medium();

// First activation of the setup window: source_dir from the current folder, the drive scan, the
// proposal in the letter field and the focus on it. With rs().preset_drive set the scan is skipped
// and the letter field gets that letter.
void setup_form_activate();
// The same in two halves for the setup window, which keeps answering the person meanwhile: the
// first takes source_dir and starts the drive scan; true when a scan is under way, which the
// window finishes with end_setup_form_activate once drive_scan_done.
// A letter the person typed while the scan ran is kept: the proposal never overwrites it.
bool begin_setup_form_activate();
void end_setup_form_activate(bool typed_meanwhile = false);
