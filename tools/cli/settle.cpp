// An import cut short, finished before a command reads the department.
#include "tools/cli/settle.h"

#include <iostream>

#include "tools/import/import.h"

namespace trainrec {

int finish_cut_short_import(const cli::Parsed& p, const std::filesystem::path& dir) {
  const importer::Settled settled = importer::settle_import(dir);
  if (!settled.told.empty()) std::cerr << settled.told << "\n";
  if (!settled.error.empty()) return p.fail(settled.error + "; nothing read");
  return 0;
}

}  // namespace trainrec
