// The raster made for printers that take no PDF: the form chosen of what a
// printer offers, and the pages of the suite's PDFs rendered onto a medium as PWG
// and Apple raster, read back as a printer reads them.
#include "tools/raster/raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster_reader.h"
#include "tools/pdf/pdf.h"

namespace {

using raster::Form;
using raster::Kind;

// The PDF trainrec makes of pages of these lines.
std::string pdf_of(const std::vector<std::vector<std::string>>& pages) {
  std::vector<pdf::Sheet> sheets;
  for (const auto& page : pages) {
    pdf::Sheet sheet;
    // Each string takes one line of the sheet, so empty strings hold their place: two of them
    // before a text put it on the third line.
    for (const std::string& line : page) sheet.lines.push_back(pdf::Line{{line}});
    sheets.push_back(sheet);
  }
  std::string document, error;
  // The check does not stop the function, which has a string to return. A failed render shows its
  // error here and the caller goes on with whatever document holds.
  EXPECT_TRUE(pdf::render(sheets, 0, pdf::About{"test", {}}, document, error)) << error;
  return document;
}

const std::string TWO_PAGES = pdf_of({{"X"}, {"", "", "  SECOND PAGE, LOWER DOWN AND FURTHER IN"}});

// The raster of the PDFs in the form on the medium, and whether it went whole.
std::string raster_of(const Form& form, const std::vector<std::string>& pdfs,
                      const std::string& media = "na_letter_8.5x11in", bool two_sided = false,
                      long pages = 2) {
  // The sink below appends to bytes by reference, so bytes is declared before the stream and
  // outlives it.
  std::string bytes;
  // The medium is taken without a check, so media must be a name find_media knows. pages is the
  // total over all the PDFs, not the count of each; the default of 2 fits one TWO_PAGES.
  raster::Stream stream(form, *raster::find_media(media), two_sided, pages,
                        [&](const unsigned char* b, std::size_t n) {
                          bytes.append(reinterpret_cast<const char*>(b), n);
                          // True tells the stream to go on; a sink that returns false ends the
                          // writing.
                          return true;
                        });
  // add gives an empty string on success and the reason otherwise, so a failure prints its own
  // text. The PDFs go into one stream in turn, and written counts their pages together.
  for (const std::string& pdf : pdfs) EXPECT_EQ(stream.add(pdf), "");
  EXPECT_EQ(stream.written(), pages);
  return bytes;
}

const Form PWG_GREY{Kind::PWG, 300, 300, "sgray_8"};

}  // namespace

TEST(Raster, TheFormIsTheFirstOfPdfPwgAndAppleRasterThePrinterTakes) {
  struct Case {
    const char* what;
    raster::Offer offer;
    Form form;
    std::string error = "";
  };
  // An offer lists, in order, the formats, the PWG resolutions, the PWG types, the PWG back side
  // and the urf-supported words. For Apple raster those words alone decide: RS300-600 gives 300
  // dpi, W8 gives grey ahead of SRGB24, DM2 gives flipped, DM3 rotated, and no DM word normal. For
  // PWG raster an empty back side becomes normal.
  const Case cases[] = {
      {"PDF first",
       {{"application/pdf", "image/pwg-raster"}, {{300, 300}}, {"sgray_8"}, "", {}},
       {Kind::PDF, 0, 0, ""}},
      {"PWG raster at 300 dpi in grey, its back side as it says",
       {{"application/octet-stream", "image/pwg-raster", "image/urf"},
        {{600, 600}, {300, 300}},
        {"black_1", "sgray_8"},
        "rotated",
        {"RS300", "W8"}},
       {Kind::PWG, 300, 300, "sgray_8", "rotated"}},
      {"no 300 dpi: the nearest finer; black and white where it has no grey",
       {{"image/pwg-raster"},
        {{150, 150}, {1200, 1200}, {600, 600}},
        {"black_1", "cmyk_8"},
        "",
        {}},
       {Kind::PWG, 600, 600, "black_1", "normal"}},
      {"nothing as fine as 300 dpi: the finest; colour where it has neither",
       {{"image/pwg-raster"}, {{150, 150}, {200, 200}}, {"srgb_8"}, "", {}},
       {Kind::PWG, 200, 200, "srgb_8", "normal"}},
      {"Apple raster from urf-supported: its resolutions, grey, the back side",
       {{"image/urf"}, {}, {}, "", {"CP1", "RS300-600", "W8", "SRGB24", "DM2", "V1.4"}},
       {Kind::URF, 300, 300, "sgray_8", "flipped"}},
      {"Apple raster in colour only, at 600",
       {{"image/urf"}, {}, {}, "", {"RS600", "SRGB24", "DM3"}},
       {Kind::URF, 600, 600, "srgb_8", "rotated"}},
      {"a PWG raster it gives no type for: Apple raster",
       {{"image/pwg-raster", "image/urf"}, {{300, 300}}, {"cmyk_8"}, "", {"RS300", "W8"}},
       {Kind::URF, 300, 300, "sgray_8", "normal"}},
      {"none of the three",
       {{"application/octet-stream", "image/jpeg", "text/plain"}, {}, {}, "", {}},
       {},
       "it takes image/jpeg, text/plain"},
      {"rasters it gives nothing to make them by",
       {{"image/pwg-raster", "image/urf"}, {}, {"cmyk_8"}, "", {"RS300", "DEVCMYK32"}},
       {},
       "it takes image/pwg-raster, image/urf; image/pwg-raster and image/urf without a resolution "
       "and a type that can be made"},
      {"nothing at all", {}, {}, "it names no format it takes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form form;
    EXPECT_EQ(raster::choose_form(c.offer, form), c.error);
    // A refused offer has no form to compare; its error text was the whole expectation.
    if (!c.error.empty()) continue;
    EXPECT_EQ(form.kind, c.form.kind);
    EXPECT_EQ(form.xdpi, c.form.xdpi);
    EXPECT_EQ(form.ydpi, c.form.ydpi);
    EXPECT_EQ(form.type, c.form.type);
    // The back side matters only where the pages are rendered here, so a PDF form is not held to
    // any value of it.
    if (form.kind != Kind::PDF) {
      EXPECT_EQ(form.sheet_back, c.form.sheet_back);
    }
  }
}

TEST(Raster, MediaByTheirPwgOrShortNames) {
  struct Case {
    const char* name;
    const char* pwg;  // none: not known
    const char* shown;
    // Hundredths of a millimetre: A4 is 210 mm, so 21000, and 8.5 inches are 215.9 mm, so 21590.
    int width, length;
  };
  const Case cases[] = {
      {"iso_a4_210x297mm", "iso_a4_210x297mm", "A4", 21000, 29700},
      {"A4", "iso_a4_210x297mm", "A4", 21000, 29700},
      {"a4", "iso_a4_210x297mm", "A4", 21000, 29700},
      {"LETTER", "na_letter_8.5x11in", "Letter", 21590, 27940},
      {"Letter", "na_letter_8.5x11in", "Letter", 21590, 27940},
      {"na_legal_8.5x14in", "na_legal_8.5x14in", "Legal", 21590, 35560},
      {"plain", nullptr, "", 0, 0},
      {"", nullptr, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto media = raster::find_media(c.name);
    // Both ways are checked at once: a known name must give a medium, and an unknown or empty one
    // must give none. Only then is media read below.
    ASSERT_EQ(media.has_value(), c.pwg != nullptr);
    if (!media) continue;
    EXPECT_EQ(media->name, c.pwg);
    EXPECT_EQ(media->shown, c.shown);
    EXPECT_EQ(media->width, c.width);
    EXPECT_EQ(media->length, c.length);
  }
}

TEST(Raster, EachPageOfThePdfsIsAPageOfTheRasterWhereThePrinterPutsIt) {
  // Two PDFs of two pages each, one after the other, as one raster of four pages.
  const std::string bytes =
      raster_of(PWG_GREY, {TWO_PAGES, TWO_PAGES}, "na_letter_8.5x11in", false, 4);
  const std::vector<RasterPage> pages = read_raster(bytes);
  // The checks below index up to page 3, so a raster of another length must end the test here.
  ASSERT_EQ(pages.size(), 4u);
  for (const RasterPage& p : pages) {
    EXPECT_EQ(p.header.HWResolution[0], 300u);
    EXPECT_EQ(p.header.HWResolution[1], 300u);
    EXPECT_EQ(p.header.cupsWidth, 2550u);  // 8.5 x 11 inches at 300 dpi
    EXPECT_EQ(p.header.cupsHeight, 3300u);
    EXPECT_EQ(p.header.cupsBitsPerPixel, 8u);
    EXPECT_EQ(p.header.cupsColorSpace, CUPS_CSPACE_SW);
    // The total is that of the whole job, 4, not the 2 pages of the PDF a page came from.
    EXPECT_EQ(p.header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount], 4u);
    EXPECT_STREQ(p.header.cupsPageSizeName, "na_letter_8.5x11in");
  }
  // The X of the first line, column 1: 66 pt from the left, in the top line of
  // 11 pt, 33 pt below the top of the sheet.
  EXPECT_NEAR(pages[0].left, 66 * 300 / 72, 5);
  // In whole pixels the top line runs from 33 * 300 / 72 = 137 to 44 * 300 / 72 = 183, and the ink
  // must lie strictly between. One column is 6 pt, or 25 pixels, which bounds the width of the X.
  EXPECT_GT(pages[0].top, 33 * 300 / 72);
  EXPECT_LT(pages[0].bottom, 44 * 300 / 72);
  EXPECT_LT(pages[0].right - pages[0].left, 6 * 300 / 72);
  // The second page's line: its third line, from column 3.
  EXPECT_NEAR(pages[1].left, (66 + 2 * 6) * 300 / 72, 5);
  // Two lines of 11 pt come before the third, so its ink starts below 55 * 300 / 72 = 229.
  EXPECT_GT(pages[1].top, (33 + 22) * 300 / 72);
  // Pages 2 and 3 come from the second PDF and must lie just where the first PDF's pages do:
  // nothing carries over from one PDF to the next.
  EXPECT_EQ(pages[2].left, pages[0].left);
  EXPECT_EQ(pages[3].top, pages[1].top);
}

TEST(Raster, ALongPdfGivesEachOfItsPagesInTurn) {
  // 150 pages, page n with its X on line n % 5 + 1: past the pages poppler reads
  // at one reading of the PDF.
  std::vector<std::vector<std::string>> lines(150);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    lines[n].resize(n % 5);
    lines[n].push_back("X");
  }
  // A coarse raster keeps 150 pages small, while a line of 11 pt is still about 11 pixels high,
  // enough to tell neighbouring lines apart.
  const Form coarse{Kind::PWG, 75, 75, "sgray_8"};
  const std::vector<RasterPage> pages =
      read_raster(raster_of(coarse, {pdf_of(lines)}, "Letter", false, 150));
  ASSERT_EQ(pages.size(), 150u);
  // The first five pages serve as the pattern for the rest, so a page repeated or left out shifts
  // the tops after it.
  for (std::size_t n = 5; n < pages.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(pages[n].top, pages[n % 5].top);
  }
  // Without this the loop would also pass if every page came out the same.
  EXPECT_LT(pages[0].top, pages[1].top);
}

TEST(Raster, GreyBlackAndColourAndAppleRasterHoldTheSameInk) {
  // The grey pages are the reference, kept pixel by pixel as inked or not.
  const std::vector<RasterPage> grey = read_raster(raster_of(PWG_GREY, {TWO_PAGES}), true);
  ASSERT_EQ(grey.size(), 2u);
  struct Case {
    Form form;
    unsigned bits;
    cups_cspace_t space;
  };
  const Case cases[] = {
      {{Kind::PWG, 300, 300, "black_1"}, 1, CUPS_CSPACE_K},
      {{Kind::PWG, 300, 300, "srgb_8"}, 24, CUPS_CSPACE_SRGB},
      {{Kind::URF, 300, 300, "sgray_8"}, 8, CUPS_CSPACE_SW},
      {{Kind::URF, 300, 300, "srgb_8"}, 24, CUPS_CSPACE_SRGB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.type + (c.form.kind == Kind::URF ? " URF" : " PWG"));
    const std::string bytes = raster_of(c.form, {TWO_PAGES});
    // The stream's opening bytes tell the two formats apart before libcups reads them.
    EXPECT_EQ(bytes.substr(0, 4), c.form.kind == Kind::URF ? "UNIR" : "RaS2");
    const std::vector<RasterPage> pages = read_raster(bytes, true);
    ASSERT_EQ(pages.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
      EXPECT_EQ(pages[p].header.cupsBitsPerPixel, c.bits);
      EXPECT_EQ(pages[p].header.cupsColorSpace, c.space);
      // Equal rows are possible across the types because the reader reduces each pixel to inked or
      // not: a set bit at 1 bit per pixel, otherwise a first byte below 0x80. In colour that is
      // the first of the three bytes.
      EXPECT_EQ(pages[p].rows, grey[p].rows);
    }
  }
}

TEST(Raster, APageTooLargeForTheMediumIsMadeSmallerInItsMiddle) {
  // 80 columns of H: the ink as wide as the type area, 480 of 612 pt.
  const std::string wide = pdf_of({{std::string(80, 'H')}});
  const std::vector<RasterPage> letter =
      read_raster(raster_of(PWG_GREY, {wide}, "Letter", false, 1));
  const std::vector<RasterPage> a4 = read_raster(raster_of(PWG_GREY, {wide}, "A4", false, 1));
  ASSERT_EQ(letter.size(), 1u);
  ASSERT_EQ(a4.size(), 1u);
  EXPECT_EQ(a4[0].header.cupsWidth, 2480u);  // 210 x 297 mm at 300 dpi
  EXPECT_EQ(a4[0].header.cupsHeight, 3507u);
  EXPECT_STREQ(a4[0].header.cupsPageSizeName, "iso_a4_210x297mm");
  // The box is unsigned; the casts make the differences and tolerances below signed arithmetic.
  const int letter_ink = static_cast<int>(letter[0].right - letter[0].left);
  const int a4_ink = static_cast<int>(a4[0].right - a4[0].left);
  // The width of the sheet sets the scale: 2480 / 2550 is about 0.973, so ink of some 2000 pixels
  // on Letter becomes about 1945 on A4.
  EXPECT_NEAR(a4_ink, letter_ink * 2480.0 / 2550.0, 4);
  // Equal margins left and right show that the page stands in the middle.
  EXPECT_NEAR(static_cast<int>(a4[0].left), static_cast<int>(2480 - a4[0].right), 4);
  // A4 is the longer: the page keeps its size there, from a lower top.
  EXPECT_NEAR(static_cast<int>(a4[0].top) - static_cast<int>(letter[0].top) * 2480 / 2550,
              (3507 - 3300 * 2480 / 2550) / 2, 4);
}

TEST(Raster, TheBackOfATwoSidedSheetIsLaidAsThePrinterAsks) {
  const std::vector<RasterPage> one_sided = read_raster(raster_of(PWG_GREY, {TWO_PAGES}), true);
  ASSERT_EQ(one_sided.size(), 2u);
  struct Case {
    const char* sheet_back;
    // How the second page must differ from the same page printed one-sided: rows in reverse order,
    // pixels reversed within each row, or both, which is a half turn.
    bool rows_reversed, columns_reversed;
  };
  const Case cases[] = {
      {"normal", false, false},
      {"flipped", true, false},
      {"rotated", true, true},
      {"manual-tumble", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet_back);
    Form form = PWG_GREY;
    form.sheet_back = c.sheet_back;
    const std::vector<RasterPage> pages =
        read_raster(raster_of(form, {TWO_PAGES}, "Letter", true), true);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].header.Duplex, 1u);
    EXPECT_EQ(pages[0].rows, one_sided[0].rows);  // the front as it is
    // The expected back is built from the one-sided page, so the test depends on the turning alone
    // and not on where the text falls.
    std::vector<std::vector<bool>> back = one_sided[1].rows;
    if (c.rows_reversed) std::reverse(back.begin(), back.end());
    if (c.columns_reversed)
      for (auto& row : back) std::reverse(row.begin(), row.end());
    EXPECT_EQ(pages[1].rows, back);
    // The header field is unsigned, so a feed direction of -1 reads back as 0xffffffff.
    EXPECT_EQ(pages[1].header.cupsInteger[CUPS_RASTER_PWG_FeedTransform],
              c.rows_reversed ? 0xffffffffU : 1U);
  }
}

TEST(Raster, WhatCannotBeReadOrWrittenIsTold) {
  EXPECT_EQ(raster::count_pages(TWO_PAGES), 2);
  // Bytes that are no readable PDF give no count at all, which a caller can tell from a count of
  // zero.
  EXPECT_EQ(raster::count_pages("%PDF-1.4\nnothing else"), std::nullopt);
  EXPECT_EQ(raster::count_pages(""), std::nullopt);

  const raster::Media letter = *raster::find_media("Letter");
  std::size_t taken = 0;
  // A printer that takes 1,000 bytes and no more.
  raster::Stream stopped(PWG_GREY, letter, false, 2, [&](const unsigned char*, std::size_t n) {
    // The running sum includes the piece being refused: the first call that brings it to 1,000 or
    // more returns false.
    taken += n;
    return taken < 1000;
  });
  EXPECT_EQ(stopped.add(TWO_PAGES), "the raster could not be written");
  EXPECT_LT(stopped.written(), 2);

  // This sink accepts everything, so the errors below can only come from the PDF or the page
  // count.
  auto nowhere = [](const unsigned char*, std::size_t) { return true; };
  raster::Stream unreadable(PWG_GREY, letter, false, 2, nowhere);
  EXPECT_EQ(unreadable.add("%PDF-1.4\ngarbage"), "poppler cannot read the PDF");
  // One page is announced for a PDF of two. The first is still written, and the error comes at the
  // second, since the pages already sent carry the announced total in their headers.
  raster::Stream counted(PWG_GREY, letter, false, 1, nowhere);
  EXPECT_EQ(counted.add(TWO_PAGES), "the PDF has more pages than were counted");
  EXPECT_EQ(counted.written(), 1);
}
