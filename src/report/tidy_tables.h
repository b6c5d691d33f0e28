// TIDY: the programme of the last optimisation as tidy CSV tables for
// spreadsheets, pandas and R. Asked for a stem (a name ending in ".csv" is
// the stem without it), it writes four files, each whole:
//
//   stem_programme.csv  project, alternative, npv, pv_capital, pv_recurrent,
//                       road_length_km, npv_per_km (both empty without a
//                       length), in_programme, fixed (true or false)
//   stem_budgets.csv    resource, period, first_year, last_year, limit, used,
//                       used_per_year, slack
//   stem_yearly.csv     project, alternative, year, quantity, value: the six
//                       yearly quantities of the CSV export (capital,
//                       recurrent, net_benefits, roughness, daily_traffic,
//                       road_user_costs) of every selected alternative in
//                       every horizon year, 0 where it has no data
//   stem_run.csv        one row: source, date, version, method, status,
//                       best, bound, gap_percent, discount_rate, periods,
//                       projects (run_status.h, run_facts.h)
//
// and after a SWEE of this programme stem_sweep.csv, one row per level,
// with its gap_percent and bound as numbers.
//
// One header row of plain column names, one observation per row, no totals;
// numbers are the shortest text that reads back to the same binary32, an
// unknown figure an empty field; texts are UTF-8 (portable_text.h), quoted
// by RFC 4180 where they need it, and a text a spreadsheet would run as a
// formula gets a quote before it. Like the CSV export, the yearly table
// pages each selected project into the workspace.
#pragma once

namespace qor {

struct Session;

void WriteTidyTables(Session& s);

}  // namespace qor
