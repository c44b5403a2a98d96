// The restore engine: reads one backup set back into the application's data files.
#pragma once

// Runs inside the backup window. Outcome: run_ok 1 when every file of the set was written
// whole; exit_key 27 after a cancellation.
void run_restore();
