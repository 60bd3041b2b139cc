// The pages of a PDF as PWG or Apple raster: poppler renders, libcups writes.
#include "tools/raster/raster.h"

#include <cups/raster.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>

namespace raster {

namespace {

constexpr int WANTED_DPI = 300;
// The pages of a PDF rendered from one reading of it.
constexpr int PAGES_A_READING = 64;
// The raster types made, in the order they are chosen.
constexpr const char* PWG_TYPES[] = {"sgray_8", "black_1", "srgb_8"};
// A transform of libcups' page header that is in force.
constexpr unsigned REVERSED = 0xffffffffU;

bool holds(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// 300 dpi where offered, else the nearest finer, else the finest; by the finer
// of the two directions where they differ.
std::optional<std::pair<int, int>> choose_resolution(
    const std::vector<std::pair<int, int>>& offered) {
  auto rank = [](const std::pair<int, int>& r) {
    const int dpi = std::min(r.first, r.second);
    return dpi >= WANTED_DPI ? std::pair(0, dpi - WANTED_DPI) : std::pair(1, WANTED_DPI - dpi);
  };
  std::optional<std::pair<int, int>> best;
  for (const auto& r : offered)
    if (r.first > 0 && r.second > 0 && (!best || rank(r) < rank(*best))) best = r;
  return best;
}

// The keywords of urf-supported: "RS300-600" holds the resolutions, "W8" grey of
// 8 bits, "SRGB24" colour, "DM1" to "DM4" how the back of a sheet is laid.
bool urf_has(const std::vector<std::string>& urf, std::string_view key) {
  for (const std::string& k : urf)
    if (k == key || (k.starts_with(key) && k[key.size()] == '-')) return true;
  return false;
}

std::vector<std::pair<int, int>> urf_resolutions(const std::vector<std::string>& urf) {
  std::vector<std::pair<int, int>> found;
  for (const std::string& k : urf) {
    if (!k.starts_with("RS")) continue;
    const char* at = k.data() + 2;
    const char* end = k.data() + k.size();
    while (at < end) {
      int dpi = 0;
      auto [next, ec] = std::from_chars(at, end, dpi);
      if (ec != std::errc()) break;
      found.emplace_back(dpi, dpi);
      at = next < end && *next == '-' ? next + 1 : end;
    }
  }
  return found;
}

std::string urf_sheet_back(const std::vector<std::string>& urf) {
  if (urf_has(urf, "DM2")) return "flipped";
  if (urf_has(urf, "DM3")) return "rotated";
  if (urf_has(urf, "DM4")) return "manual-tumble";
  return "normal";
}

// poppler's complaints about a PDF stay quiet: a PDF it cannot read is told once,
// as the command's own error.
void quiet_poppler() {
  static const bool quiet = [] {
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    return true;
  }();
  (void)quiet;
}

std::unique_ptr<poppler::document> open_pdf(std::string_view pdf) {
  quiet_poppler();
  if (pdf.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (document && document->is_locked()) document.reset();
  return document;
}

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// poppler finds its fonts through fontconfig, which keeps what it allocates until
// the program ends: not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

std::string choose_form(const Offer& offer, Form& form) {
  form = Form{};
  if (holds(offer.formats, "application/pdf")) return {};
  std::vector<std::string> unusable;
  if (holds(offer.formats, "image/pwg-raster")) {
    const auto dpi = choose_resolution(offer.pwg_resolutions);
    const auto type = std::find_if(std::begin(PWG_TYPES), std::end(PWG_TYPES),
                                   [&](const char* t) { return holds(offer.pwg_types, t); });
    if (dpi && type != std::end(PWG_TYPES)) {
      form = {Kind::PWG, dpi->first, dpi->second, *type,
              offer.pwg_sheet_back.empty() ? "normal" : offer.pwg_sheet_back};
      return {};
    }
    unusable.push_back("image/pwg-raster");
  }
  if (holds(offer.formats, "image/urf")) {
    const auto dpi = choose_resolution(urf_resolutions(offer.urf));
    const char* type = urf_has(offer.urf, "W8")       ? "sgray_8"
                       : urf_has(offer.urf, "SRGB24") ? "srgb_8"
                                                      : nullptr;
    if (dpi && type) {
      form = {Kind::URF, dpi->first, dpi->second, type, urf_sheet_back(offer.urf)};
      return {};
    }
    unusable.push_back("image/urf");
  }
  std::string taken;
  for (const std::string& f : offer.formats) {
    if (f == "application/octet-stream") continue;  // whatever it is sent, as it is
    taken += (taken.empty() ? "" : ", ") + f;
  }
  if (taken.empty()) return "it names no format it takes";
  std::string error = "it takes " + taken;
  for (std::size_t i = 0; i < unusable.size(); ++i)
    error += (i == 0 ? "; " : " and ") + unusable[i];
  if (!unusable.empty()) error += " without a resolution and a type that can be made";
  return error;
}

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::PWG:
      return "PWG raster";
    case Kind::URF:
      return "Apple raster";
    default:
      return "PDF";
  }
}

const char* document_format(Kind kind) {
  switch (kind) {
    case Kind::PWG:
      return "image/pwg-raster";
    case Kind::URF:
      return "image/urf";
    default:
      return "application/pdf";
  }
}

std::optional<Media> find_media(std::string_view name) {
  const std::string n(name);
  pwg_media_t* found = pwgMediaForPWG(n.c_str());
  if (!found) found = pwgMediaForLegacy(n.c_str());
  if (!found) found = pwgMediaForPPD(n.c_str());
  if (!found && !n.empty()) {  // a4, LETTER: the short name as it is written
    std::string shown = n;
    std::transform(shown.begin(), shown.end(), shown.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    found = pwgMediaForPPD(shown.c_str());
  }
  // A size libcups makes up from the numbers of a name it does not know has no
  // PWG name of its own.
  if (!found || !found->pwg) return std::nullopt;
  return Media{found->pwg, found->ppd ? found->ppd : found->pwg, found->width, found->length};
}

std::optional<long> count_pages(std::string_view pdf) {
  std::unique_ptr<poppler::document> document = open_pdf(pdf);
  if (!document) return std::nullopt;
  return document->pages();
}

struct Stream::Maker {
  Maker(const Form& f, const Media& m, bool two, long n, Write w)
      : form(f), media(m), two_sided(two), pages(n), write(std::move(w)) {}
  Form form;
  Media media;
  bool two_sided;
  long pages;
  Write write;
  cups_raster_t* raster = nullptr;
  bool failed = false;  // write said no
  long written = 0;
  poppler::page_renderer renderer;
  std::vector<unsigned char> grey, line;  // a row of the medium; the row as written

  static ssize_t to_write(void* self, unsigned char* bytes, size_t size) {
    auto* maker = static_cast<Maker*>(self);
    if (maker->failed || !maker->write(bytes, size)) {
      maker->failed = true;
      return -1;
    }
    return static_cast<ssize_t>(size);
  }

  std::string refused() const {
    return failed ? "the raster could not be written"
                  : std::string("the raster could not be made: ") + cupsRasterErrorString();
  }

  std::string page(const poppler::page& page);
  void fill_line(const unsigned char* grey_row, unsigned width, const cups_page_header2_t& h);
};

std::string Stream::Maker::page(const poppler::page& page) {
  cups_page_header2_t h;
  std::memset(&h, 0, sizeof h);
  pwg_media_t* pwg = pwgMediaForPWG(media.name.c_str());
  const bool back = two_sided && written % 2 == 1;
  if (!pwg || !cupsRasterInitPWGHeader(&h, pwg, form.type.c_str(), form.xdpi, form.ydpi,
                                       two_sided ? "two-sided-long-edge" : "one-sided",
                                       back ? form.sheet_back.c_str() : nullptr))
    return std::string("the raster could not be made: ") + cupsRasterErrorString();
  h.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = static_cast<unsigned>(pages);
  if (!cupsRasterWriteHeader2(raster, &h)) return refused();

  // The page is made smaller where it does not fit the medium, never larger, and
  // set in its middle.
  const unsigned width = h.cupsWidth, height = h.cupsHeight;
  const poppler::rectf box = page.page_rect();
  double scale = 1.0;
  if (box.width() > 0 && box.height() > 0)
    scale = std::min({1.0, width * 72.0 / (form.xdpi * box.width()),
                      height * 72.0 / (form.ydpi * box.height())});
  const poppler::image image = renderer.render_page(&page, form.xdpi * scale, form.ydpi * scale);
  if (!image.is_valid()) return "poppler could not render a page";
  const unsigned shown_width = std::min<unsigned>(width, static_cast<unsigned>(image.width()));
  const unsigned shown_height = std::min<unsigned>(height, static_cast<unsigned>(image.height()));
  const unsigned left = (width - shown_width) / 2, top = (height - shown_height) / 2;
  const bool feed_reversed = h.cupsInteger[CUPS_RASTER_PWG_FeedTransform] == REVERSED;
  const bool cross_reversed = h.cupsInteger[CUPS_RASTER_PWG_CrossFeedTransform] == REVERSED;

  grey.resize(width);
  line.resize(h.cupsBytesPerLine);
  const auto* pixels = reinterpret_cast<const unsigned char*>(image.const_data());
  for (unsigned y = 0; y < height; ++y) {
    const unsigned row = feed_reversed ? height - 1 - y : y;
    std::fill(grey.begin(), grey.end(), 0xff);
    if (row >= top && row < top + shown_height)
      std::memcpy(grey.data() + left,
                  pixels + static_cast<std::size_t>(row - top) * image.bytes_per_row(),
                  shown_width);
    if (cross_reversed) std::reverse(grey.begin(), grey.end());
    fill_line(grey.data(), width, h);
    if (cupsRasterWritePixels(raster, line.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine)
      return refused();
  }
  ++written;
  return {};
}

// The row of grey (0 black, 255 white) as the raster type holds it.
void Stream::Maker::fill_line(const unsigned char* row, unsigned width,
                              const cups_page_header2_t& h) {
  if (h.cupsBitsPerPixel == 8) {
    std::memcpy(line.data(), row, width);
  } else if (h.cupsBitsPerPixel == 24) {
    for (unsigned x = 0; x < width; ++x) line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = row[x];
  } else {  // one bit a pixel, 1 for black, the first pixel in the high bit
    std::fill(line.begin(), line.end(), 0);
    for (unsigned x = 0; x < width; ++x)
      if (row[x] < 0x80) line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
  }
}

Stream::Stream(const Form& form, const Media& media, bool two_sided, long pages, Write write)
    : maker_(std::make_unique<Maker>(form, media, two_sided, pages, std::move(write))) {
  maker_->renderer.set_image_format(poppler::image::format_gray8);
  maker_->renderer.set_render_hints(poppler::page_renderer::antialiasing |
                                    poppler::page_renderer::text_antialiasing |
                                    poppler::page_renderer::text_hinting);
}

Stream::~Stream() {
  if (maker_->raster) cupsRasterClose(maker_->raster);
}

long Stream::written() const { return maker_->written; }

std::string Stream::add(std::string_view pdf) {
  Maker& m = *maker_;
  if (!m.raster) {
    m.raster = cupsRasterOpenIO(
        Maker::to_write, &m,
        m.form.kind == Kind::URF ? CUPS_RASTER_WRITE_APPLE : CUPS_RASTER_WRITE_PWG);
    if (!m.raster) return m.refused();
  }
  std::unique_ptr<poppler::document> document = open_pdf(pdf);
  if (!document) return "poppler cannot read the PDF";
  const int pages = document->pages();
  for (int i = 0; i < pages; ++i) {
    // poppler keeps every page it has read until its document goes: a long PDF is
    // read anew now and then, so that it holds no more than a few pages.
    if (i > 0 && i % PAGES_A_READING == 0 && !(document = open_pdf(pdf)))
      return "poppler cannot read the PDF";
    if (m.written >= m.pages) return "the PDF has more pages than were counted";
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) return "poppler cannot read page " + std::to_string(i + 1) + " of the PDF";
    if (std::string error = m.page(*page); !error.empty()) return error;
  }
  return {};
}

}  // namespace raster
