// The comma-separated export of the solution (EXPO, PMS, and after every
// optimisation of a batch run).
//
// Its yearly blocks are written by horizon year: column y holds the selected
// alternative's data for the calendar year of horizon year y, found through
// the alternative's year map, and 0 where the alternative has no data for
// that year. (Writing the stored data rows in order would put a value under
// the wrong year when the years were typed out of order or begin after the
// first budget year.)
#pragma once

#include <string>

#include "base/word.h"

namespace qor {

struct Session;
struct TokenList;

// The file an export goes to.
enum class CsvFile {
  kAskOrBatch,  // the batch CSV file in a batch run, otherwise one named at the prompt
  kNamed,       // the file fileName
};

// A fileName that is empty or only the extension ".CSV" names no file: that
// is reported and nothing is written.
void ExportSolutionCsv(Session& s, const Word& methodWord, CsvFile file,
                       const std::string& fileName);

// The file name of "PMS word": the word of token 2 without its trailing
// blanks, followed by ".CSV"; empty when token 2 is missing or numeric.
std::string PmsExportName(const TokenList& tokens);

}  // namespace qor
