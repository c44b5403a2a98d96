// The table viewer Tbtabfrm, as list_show opens it: builds the window from the current list
// (list_level, list_file and the viewer options of the viewer state), shows it modally and leaves
// exit_key (13 a row chosen, 27 otherwise), current_row and list_row behind.
#pragma once

void run_table_viewer();
