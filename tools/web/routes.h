// The routes of the department's web view: one row an address, with what its
// page needs, whether the page is kept, and the page function. A new page is a
// row here and its function in pages/; a twin of a list (its CSV, its JSON) is a
// row of its own over the same list.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/web/pages/page.h"

namespace web {

// What the page is made from, given it by the site.
enum class Needs {
  NOTHING,   // the options and the request alone (a page that reads for itself)
  SNAPSHOT,  // the whole department's figures, kept between requests
  FILES,     // the department's files, open, kept between requests
  PRINTOUT,  // PRINTER.TXT and the PDFs beside it, read at each request
};

// Whether the page, made once, is kept by its address until what it was made of
// changes, or made anew at every request.
enum class Keeping { KEPT, MADE_ANEW };

struct Route {
  // The path; a segment "{n}" (with a text after it, "{n}.txt") stands for a
  // number of one to five digits, "{*}" for any segment; "/{**}" is any path.
  std::string_view pattern;
  Needs needs;
  Keeping keeping;
  PageFunction page;
};

std::span<const Route> routes();

// The route the segments of a path match, with the number or segment they hold
// in its place; nullptr for none.
const Route* find_route(const std::vector<std::string>& segments, int& number,
                        std::string_view& segment);

}  // namespace web
