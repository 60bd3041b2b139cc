// The printout for the web view, through the printout reader that trainrec pdf
// and pages use, and the PDFs of trainrec run read with poppler.
#include "tools/web/printed.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/write.h"
#include "tools/printout/printout.h"

namespace fs = std::filesystem;

namespace web {

namespace {

bool letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool digit(char c) { return c >= '0' && c <= '9'; }

// Text with every run of white space as one blank, so that a caption is found
// however the lines were laid out.
std::string single_spaced(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (!space)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return out;
}

// Whether text holds the caption as words of their own: no letter or digit
// right before or after it.
bool holds_caption(std::string_view text, std::string_view caption) {
  for (std::size_t at = text.find(caption); at != std::string_view::npos;
       at = text.find(caption, at + 1)) {
    const std::size_t end = at + caption.size();
    if ((at == 0 || !letter_or_digit(text[at - 1])) &&
        (end == text.size() || !letter_or_digit(text[end])))
      return true;
  }
  return false;
}

// Whether text holds a number of the form 123-45-6789, with no digit around it.
bool holds_ssn_form(std::string_view text) {
  static constexpr std::string_view FORM = "ddd-dd-dddd";
  for (std::size_t at = 0; at + FORM.size() <= text.size(); ++at) {
    bool fits = (at == 0 || !digit(text[at - 1])) &&
                (at + FORM.size() == text.size() || !digit(text[at + FORM.size()]));
    for (std::size_t k = 0; fits && k < FORM.size(); ++k)
      fits = FORM[k] == 'd' ? digit(text[at + k]) : text[at + k] == '-';
    if (fits) return true;
  }
  return false;
}

}  // namespace

std::string withheld_because(unsigned fields) {
  if (fields & UNREADABLE)
    return "its pages cannot be read to be sure that they show no private field";
  std::vector<std::string> words;
  if (fields & SOCIAL_SECURITY) words.push_back("social security numbers");
  if (fields & BIRTH_DATE) words.push_back("birth dates");
  if (fields & LICENCE) words.push_back("driver's licences");
  if (fields & PERSON)
    for (const char* w :
         {"height", "weight", "eyes", "hair", "race", "religion", "identifying marks"})
      words.push_back(w);
  std::string out = "its pages show ";
  for (std::size_t i = 0; i < words.size(); ++i)
    out += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  return out;
}

std::string withheld_words(unsigned fields) {
  return "withheld: " + withheld_because(fields) + "; trainrec serve --private shows them";
}

unsigned run_private_fields(std::string_view name, bool begins_with_shift) {
  // A run the printer's log noted is named by its program's title ("MASTER
  // RECORD - 107 ...", "SENIORITY LIST BY SHIFT ..."), one found by its headings
  // by the heading itself ("M A S T E R  R E C O R D").
  if (name.starts_with("SELECTED INFORMATION LIST")) return SOCIAL_SECURITY | BIRTH_DATE | LICENCE;
  if (name.starts_with("M A S T E R  R E C O R D") || name.starts_with("MASTER RECORD"))
    return SOCIAL_SECURITY | BIRTH_DATE | LICENCE | PERSON;
  if (name.starts_with("SENIORITY LIST") && !name.starts_with("SENIORITY LIST - SHIFT") &&
      !name.starts_with("SENIORITY LIST BY SHIFT") && !begins_with_shift)
    return BIRTH_DATE;
  return 0;
}

// The private fields the pages of a program's runs show, by the program the
// printer's log names.
unsigned program_private_fields(std::string_view program) {
  if (program == "RPT03") return SOCIAL_SECURITY | BIRTH_DATE | LICENCE;
  if (program == "RPT04") return BIRTH_DATE;
  if (program == "RPT12") return SOCIAL_SECURITY | BIRTH_DATE | LICENCE | PERSON;
  return 0;
}

unsigned private_fields_in(std::string_view text) {
  const std::string t = single_spaced(text);
  unsigned fields = 0;
  if (holds_caption(t, "SSN") || holds_caption(t, "SECURITY #") || holds_ssn_form(t))
    fields |= SOCIAL_SECURITY;
  if (holds_caption(t, "DOB") || holds_caption(t, "BIRTH")) fields |= BIRTH_DATE;
  if (holds_caption(t, "DRIVR LIC") || holds_caption(t, "LICENSE #")) fields |= LICENCE;
  if (holds_caption(t, "ID MARKS")) fields |= PERSON;
  return fields;
}

std::vector<PrintedRun> runs_of_printout(const std::vector<trainrec::PrintedRun>& runs,
                                         const std::vector<pdf::Bookmark>& outline) {
  std::vector<PrintedRun> out;
  for (const trainrec::PrintedRun& r : runs) {
    // The entry of the run in the outline, and whether the part after it on the
    // same sheet is a shift's.
    bool begins_with_shift = false;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
      if (outline[i].level == 0 && outline[i].sheet == r.first) {
        const pdf::Bookmark& next = outline[i + 1];
        begins_with_shift =
            next.level == 1 && next.sheet == r.first && next.title.starts_with("SHIFT ");
        break;
      }
    const std::string name = r.name();
    out.push_back(PrintedRun{.title = name,
                             .report = r.title,
                             .program = r.program,
                             .what_for = r.what_for,
                             .date = r.date,
                             .printed = r.printed,
                             .first_page = static_cast<long>(r.first + 1),
                             .last_page = static_cast<long>(r.first + r.sheets),
                             .private_fields = r.program.empty()
                                                   ? run_private_fields(name, begins_with_shift)
                                                   : program_private_fields(r.program)});
  }
  return out;
}

PrintedRuns printed_runs(const fs::path& dir) {
  PrintedRuns out;
  const fs::path input = trainrec::printout_path(dir.string());
  if (std::error_code ec; !fs::exists(fs::symlink_status(input, ec))) return out;
  trainrec::PrintoutFile file;
  trainrec::PrintoutScan scan;
  std::vector<trainrec::PrintedRun> runs;
  trainrec::SheetsWanted wanted;
  wanted.run_found = [&](trainrec::PrintedRun&& run) {
    runs.push_back(std::move(run));
    return true;
  };
  std::string error = file.open(input);
  if (error.empty()) error = trainrec::scan_printout(file, 0, wanted, scan);
  if (!error.empty()) {
    out.error = "PRINTER.TXT: " + error;
    return out;
  }
  out.runs = runs_of_printout(runs, scan.outline);
  return out;
}

PagesMade printed_pages(const fs::path& dir, long first, long last, bool as_pdf, bool only_public,
                        int fd, std::string& error, unsigned& shown) {
  const fs::path input = trainrec::printout_path(dir.string());
  trainrec::PrintoutFile file;
  trainrec::PrintoutScan scan;
  if (first < 1 || first > last) {
    error = "no such pages";
    return PagesMade::FAILED;
  }
  const auto from = static_cast<std::size_t>(first - 1),
             count = static_cast<std::size_t>(last - first + 1);
  error = file.open(input);
  if (error.empty())
    error = trainrec::scan_printout(file, 0,
                                    trainrec::SheetsWanted{std::nullopt, from, from + count}, scan);
  if (!error.empty()) {
    error = "PRINTER.TXT: " + error;
    return PagesMade::FAILED;
  }
  const std::string changed = "PRINTER.TXT changed: those pages are no longer there";
  if (static_cast<std::size_t>(last) > scan.sheets) {
    error = changed;
    return PagesMade::FAILED;
  }
  // The text is made first, also for a PDF: what it shows is what is checked. It
  // comes a few whole pages at a time, each part begun by its "---- page N ----"
  // line, which no caption or number spans: the fields the parts show are those
  // the whole text shows. Nothing more is written once a part shows one.
  shown = 0;
  const auto part = [&](std::string_view text) -> std::string {
    if (only_public) shown |= private_fields_in(text);
    if (as_pdf || shown != 0) return {};
    if (const int e = platform::write_all(fd, text))
      return std::string("cannot write the pages: ") + std::strerror(e);
    return {};
  };
  bool short_read = false;
  if (error = trainrec::text_pages(file, scan, from, count, first, part, short_read);
      !error.empty())
    return PagesMade::FAILED;
  if (short_read) {
    error = changed;
    return PagesMade::FAILED;
  }
  if (shown != 0) return PagesMade::WITHHELD;
  if (!as_pdf) return PagesMade::MADE;
  std::string document;
  if (error = trainrec::one_pdf(file, scan, from, count, input, first, document); !error.empty())
    return PagesMade::FAILED;
  if (const int e = platform::write_all(fd, document)) {
    error = std::string("cannot write the pages: ") + std::strerror(e);
    return PagesMade::FAILED;
  }
  return PagesMade::MADE;
}

std::vector<std::string> run_pdfs(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("PRINTED-") && name.ends_with(".pdf") && it->is_regular_file(ec) &&
        !it->is_symlink(ec))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(), std::greater<>());
  return names;
}

unsigned pdf_private_fields(std::string_view document) {
  // poppler is read by one thread at a time, and says nothing on stderr.
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  static const bool quiet = [] {
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    return true;
  }();
  (void)quiet;
  if (document.size() > static_cast<std::size_t>(INT_MAX)) return UNREADABLE;
  const std::unique_ptr<poppler::document> pdf(
      poppler::document::load_from_raw_data(document.data(), static_cast<int>(document.size())));
  if (!pdf || pdf->is_locked()) return UNREADABLE;
  unsigned fields = 0;
  for (int i = 0; i < pdf->pages(); ++i) {
    const std::unique_ptr<poppler::page> page(pdf->create_page(i));
    if (!page) return fields | UNREADABLE;
    const poppler::byte_array text = page->text().to_utf8();
    fields |= private_fields_in(std::string_view(text.data(), text.size()));
  }
  return fields;
}

unsigned PdfChecks::private_fields(std::string_view document) {
  const std::string key = std::to_string(document.size()) + ":" +
                          std::to_string(std::hash<std::string_view>{}(document));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = kept_.find(key); it != kept_.end()) return it->second;
  }
  const unsigned fields = pdf_private_fields(document);
  std::lock_guard<std::mutex> lock(mutex_);
  if (kept_.size() >= MOST_KEPT) kept_.clear();
  kept_.emplace(key, fields);
  return fields;
}

}  // namespace web
