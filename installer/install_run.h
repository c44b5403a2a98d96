// The installation run behind the setup window's OK button.
#pragma once

// Checks the letter field, makes the drive's root current, checks its free space, creates the
// installation folders and unpacks the archive. Never returns: every path ends the program.
[[noreturn]] void k_okClick();
