// trainrec export [DIR] (-o FILE.sqlite | --csv OUTDIR) [--force] [--damaged]
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace exporter {

extern const char* const HELP;

// What the command asks of trainrec: the check of a department (its findings, each
// as check prints it; empty when sound), and why an output must not be written
// (empty when it may).
struct Guards {
  std::function<std::vector<std::string>(const std::filesystem::path& dir)> check;
  std::function<std::string(const std::filesystem::path& dir, const std::filesystem::path& output,
                            const std::vector<std::filesystem::path>& inputs)>
      refusal;
};

// The exit status: 0 written, 1 refused or failed (nothing written), 2 usage.
int command(const std::vector<std::string>& args, const Guards& guards);

}  // namespace exporter
