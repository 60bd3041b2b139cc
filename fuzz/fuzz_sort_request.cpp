// SORTER's request: the first 50 bytes of an input are record 1 of SORTPARM.DAT,
// the rest the file it may name. The check of the bytes accepts only a request
// SORTER can carry out, which reads back as itself when written again; SORTER
// over the request either refuses it with a message and goes back to the menu,
// or leaves the file holding the same records in ascending byte order and starts
// the named report.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "framework/console.h"
#include "fuzz.h"
#include "platform/scripted.h"
#include "records/sortreq.h"
#include "reports/programs.h"
#include "tools/kit/kit.h"

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> records_of(std::string_view bytes, std::size_t length) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + length <= bytes.size(); at += length)
    records.emplace_back(bytes.substr(at, length));
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = (fs::temp_directory_path() / "fuzz-XXXXXX").string();
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  std::atexit([] { fs::remove_all(dir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view request_bytes = bytes.substr(0, records::SORT_REQUEST_LENGTH);

  const records::CheckedRequest checked = records::check_sort_request(request_bytes);
  const records::SortRequest& r = checked.request;
  fuzz::require(checked.problem.size() + 16 <= 80, "a problem fits row 24 with its key prompt");
  if (checked.problem.empty()) {
    fuzz::require(records::is_two_phase_report(r.program) && records::is_sortable_file(r.file),
                  "an accepted request names a two-phase report and a sortable file");
    fuzz::require(r.record_length >= 1 && r.record_length <= records::LONGEST_SORT_RECORD,
                  "an accepted request gives a record length SORTER can sort");
    const std::string again = records::sort_request_record(r);
    fuzz::require(again.size() == records::SORT_REQUEST_LENGTH, "a request record is 50 bytes");
    const records::CheckedRequest reread = records::check_sort_request(again);
    fuzz::require(reread.problem.empty() && reread.request.program == r.program &&
                      reread.request.kind == r.kind && reread.request.file == r.file &&
                      reread.request.record_length == r.record_length,
                  "an accepted request written again reads as itself");
  }

  // SORTER over the request, with the rest of the input as every sortable file.
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  kit::write_bytes("SORTPARM.DAT", request_bytes);
  const std::string_view work = bytes.substr(request_bytes.size());
  for (std::string_view name : {"DATA01.RDX", "WORKDETL.DAT", "WORKDETL.RDX", "TEMPDETL.DAT"})
    kit::write_bytes(std::string(name), work);

  platform::ScriptedScreen screen;
  platform::ScriptedKeyboard keys;
  platform::MemoryPrinter printer;
  platform::ScriptedStarter starter;
  framework::Console con{screen, keys, printer, starter};
  keys.type(" ");
  std::string next;
  try {
    programs::sorter(con);
  } catch (const framework::ProgramEnded& ended) {
    next = ended.next;
  }
  fuzz::require(printer.bytes().empty(), "SORTER prints nothing");
  if (next == "HRMENU") return 0;  // refused, with its message
  fuzz::require(checked.problem.empty() && next == r.program,
                "SORTER starts the report its accepted request names");
  const std::size_t length = static_cast<std::size_t>(r.record_length);
  std::vector<std::string> expected = records_of(work, length);
  std::stable_sort(expected.begin(), expected.end());
  fuzz::require(records_of(file_bytes(r.file), length) == expected,
                "the file holds its records in ascending byte order");
  fuzz::require(file_bytes("SORTPARM.DAT") == request_bytes, "the request stays as it was");
  return 0;
}
