// TIDY: the programme of the last optimisation as tidy CSV tables for
// spreadsheets, pandas and R. Asked for a stem, it writes three files, each
// whole:
//
//   stem_programme.csv  project, alternative, npv, pv_capital, pv_recurrent,
//                       road_length_km, npv_per_km (empty without a length)
//   stem_budgets.csv    resource, period, first_year, last_year, limit, used,
//                       used_per_year, slack
//   stem_yearly.csv     project, alternative, year, quantity, value: the six
//                       yearly quantities of the CSV export (capital,
//                       recurrent, net_benefits, roughness, daily_traffic,
//                       road_user_costs) of every selected alternative in
//                       every horizon year, 0 where it has no data
//
// One header row of plain column names, one observation per row, no totals;
// numbers are the shortest text that reads back to the same binary32, texts
// are UTF-8 and quoted by RFC 4180 where they need it. Like the CSV export,
// the yearly table pages each selected project into the workspace.
#pragma once

namespace qor {

struct Session;

void WriteTidyTables(Session& s);

}  // namespace qor
