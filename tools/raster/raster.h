// The printed pages for a printer that takes raster rather than PDF: each page of
// a PDF rendered with poppler at a resolution the printer offers, laid on its
// medium and written as PWG raster or Apple raster (URF) with libcups' raster
// stream, one page at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace raster {

// The kinds of document a printer may be sent, in the order they are chosen.
enum class Kind { PDF, PWG, URF };

// What a printer says it takes (its IPP attributes of these names).
struct Offer {
  std::vector<std::string> formats;                  // document-format-supported
  std::vector<std::pair<int, int>> pwg_resolutions;  // pwg-raster-document-resolution-supported
  std::vector<std::string> pwg_types;                // pwg-raster-document-type-supported
  std::string pwg_sheet_back;                        // pwg-raster-document-sheet-back
  std::vector<std::string> urf;                      // urf-supported
};

// How the pages go to a printer: a PDF as it is, or a raster of this resolution
// and type ("sgray_8", "black_1" or "srgb_8", as libcups names them), the back
// page of a two-sided sheet laid as sheet_back says ("normal", "flipped",
// "rotated" or "manual-tumble").
struct Form {
  Kind kind = Kind::PDF;
  int xdpi = 0, ydpi = 0;
  std::string type;
  std::string sheet_back = "normal";
};

// The form for a printer: PDF where it takes PDF, else PWG raster, else Apple
// raster; 300 dpi where it offers it, else the nearest finer, else the finest;
// grey where it offers grey, else black and white, else colour. Empty, or why
// none fits ("it takes image/jpeg, text/plain").
std::string choose_form(const Offer& offer, Form& form);

// "PDF", "PWG raster", "Apple raster"; and the document format of the kind.
const char* kind_name(Kind kind);
const char* document_format(Kind kind);

// A medium: its PWG name (iso_a4_210x297mm), a short name to show (A4) and its
// size in hundredths of a millimetre.
struct Media {
  std::string name, shown;
  int width = 0, length = 0;
};
// The medium of a PWG name or of a short name (A4, Letter, legal); none for a
// name libcups does not know.
std::optional<Media> find_media(std::string_view name);

// The pages of a PDF as poppler reads them; none when it cannot read it.
std::optional<long> count_pages(std::string_view pdf);

// The raster of a document of `pages` pages, made of the pages of the PDFs given
// to add one after the other and handed to write piece by piece as it is made;
// no more than a page is held. write returns false when the bytes could not go,
// and the stream stops there.
class Stream {
 public:
  using Write = std::function<bool(const unsigned char* bytes, std::size_t size)>;
  Stream(const Form& form, const Media& media, bool two_sided, long pages, Write write);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Each page of the PDF rendered, laid on the medium and written. Empty, or why
  // not.
  std::string add(std::string_view pdf);
  // The pages written so far.
  long written() const;

 private:
  struct Maker;
  std::unique_ptr<Maker> maker_;
};

}  // namespace raster
