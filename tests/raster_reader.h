// A PWG or Apple raster read back page by page with libcups, as a printer reads
// it: each page's header and where its ink lies.
#pragma once

#include <cups/raster.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

struct RasterPage {
  cups_page_header2_t header;
  // The box of the pixels darker than mid-grey (rows and columns from 0; right and
  // bottom past the last), all 0 on a blank page; and how many there are.
  unsigned left = 0, top = 0, right = 0, bottom = 0;
  long ink = 0;
  std::vector<std::vector<bool>> rows;  // each pixel inked or not, when asked
};

// The pages of the raster in bytes; an empty list when it does not begin as a
// raster; short when it is cut.
inline std::vector<RasterPage> read_raster(std::string_view bytes, bool keep_rows = false) {
  struct Source {
    std::string_view bytes;
    std::size_t at = 0;
  } source{bytes};
  auto read = [](void* context, unsigned char* into, size_t size) -> ssize_t {
    auto* s = static_cast<Source*>(context);
    const std::size_t n = std::min(size, s->bytes.size() - s->at);
    std::memcpy(into, s->bytes.data() + s->at, n);
    s->at += n;
    return static_cast<ssize_t>(n);
  };
  std::vector<RasterPage> pages;
  cups_raster_t* raster = cupsRasterOpenIO(read, &source, CUPS_RASTER_READ);
  if (!raster) return pages;
  RasterPage page;
  while (cupsRasterReadHeader2(raster, &page.header)) {
    const cups_page_header2_t& h = page.header;
    std::vector<unsigned char> line(h.cupsBytesPerLine);
    page.left = h.cupsWidth;
    bool cut = false;
    for (unsigned y = 0; y < h.cupsHeight && !cut; ++y) {
      if (cupsRasterReadPixels(raster, line.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) {
        cut = true;
        break;
      }
      std::vector<bool> row(h.cupsWidth);
      for (unsigned x = 0; x < h.cupsWidth; ++x) {
        if (h.cupsBitsPerPixel == 1)
          row[x] = line[x / 8] & (0x80 >> (x % 8));
        else
          row[x] = line[x * (h.cupsBitsPerPixel / 8)] < 0x80;
        if (!row[x]) continue;
        ++page.ink;
        page.left = std::min(page.left, x);
        page.right = std::max(page.right, x + 1);
        if (page.bottom == 0) page.top = y;
        page.bottom = y + 1;
      }
      if (keep_rows) page.rows.push_back(std::move(row));
    }
    if (page.ink == 0) page.left = 0;
    pages.push_back(std::move(page));
    page = RasterPage{};
    if (cut) break;
  }
  cupsRasterClose(raster);
  return pages;
}
