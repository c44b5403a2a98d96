// The table viewer Tbtabfrm, as list_show opens it: builds the window from the current list
// (list_level, list_file and the viewer options of the run state), shows it modally and leaves
// exit_key (13 a row chosen, 27 otherwise), current_row and list_row behind.
#pragma once

// `db_flag`: the database button may show (only with a db_export_proc; never in this system).
void run_table_viewer(bool db_flag);
