// The pieces of the pages: escaped text, the page around its body, the chart,
// and CSV cells that a spreadsheet cannot take for a formula.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

// Bytes of the files as HTML text: code page 437 to UTF-8, control bytes as
// blanks, blanks that fill a field on the right left off, and <, >, &, " and '
// as references.
std::string file_text(std::string_view bytes);
// UTF-8 text (a query the reader typed) as HTML text; bytes that are no UTF-8 as U+FFFD.
std::string escaped(std::string_view utf8);

// A CSV field as the export writes it, with a cell that begins with "=", "+",
// "-" or "@" led by "'" so that no spreadsheet runs it.
std::string csv_cell(std::string_view utf8);

// A bar chart as inline SVG: a group of bars a label, one bar a series, with the
// values in a title on each bar (what a screen reader reads).
struct ChartSeries {
  std::string name;
  std::vector<float> values;  // one a label
};
std::string bar_chart(std::string_view caption, const std::vector<std::string>& labels,
                      const std::vector<ChartSeries>& series);

// The whole page: title, navigation, the as-of form (keeping the other fields of
// the query), the body and the footer with the department and the as-of date.
struct PageFrame {
  std::string title;
  std::string department;  // the directory served
  std::string as_of;       // MM/DD/YY
  std::string as_of_iso;
  std::string path;  // the page's own path, where the as-of form goes
  std::vector<std::pair<std::string, std::string>> keep;  // query fields kept by the form
};
std::string page(const PageFrame& frame, std::string_view body);

// The style sheet at /style.css (screen and print).
std::string_view style_sheet();

// A query string of fields, percent-encoded ("?a=1&b=x%20y"), empty for none.
std::string query_text(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace web
