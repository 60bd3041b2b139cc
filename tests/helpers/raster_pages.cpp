// raster_pages: the pages of a PWG or Apple raster file as a printer reads them,
// a line each: "300x300 dpi, 2550x3300, na_letter_8.5x11in, one-sided, inked", for
// the test of trainrec print. An Apple raster names no medium: its name is the one
// of the page's size.
// usage: raster_pages FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "../raster_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: raster_pages FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.eof() && in.fail()) {
    std::fprintf(stderr, "raster_pages: %s cannot be read\n", argv[1]);
    return 1;
  }
  for (const RasterPage& page : read_raster(bytes)) {
    const cups_page_header2_t& h = page.header;
    const char* size = h.cupsPageSizeName;
    if (!*size && h.HWResolution[0] && h.HWResolution[1])
      if (pwg_media_t* media =
              pwgMediaForSize(static_cast<int>(h.cupsWidth * 2540 / h.HWResolution[0]),
                              static_cast<int>(h.cupsHeight * 2540 / h.HWResolution[1])))
        size = media->pwg;
    std::printf("%ux%u dpi, %ux%u, %s, %s, %s\n", h.HWResolution[0], h.HWResolution[1], h.cupsWidth,
                h.cupsHeight, size, h.Duplex ? "two-sided" : "one-sided",
                page.ink > 0 ? "inked" : "blank");
  }
  return 0;
}
