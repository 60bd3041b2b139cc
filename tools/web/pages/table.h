// A list as a table of columns, made once for the page and its twins: sorted
// by any column from its headings (?sort=COLUMN&order=asc|desc, plain links),
// paged, and written as the page's HTML, as CSV and as JSON with the same rows
// in the same order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/web/department.h"
#include "tools/web/http.h"
#include "tools/web/pages/page.h"

namespace web {

// How a column's values sort and how JSON gives them: a text (in any case), a
// number, or a date (its ISO text).
enum class ColumnKind { TEXT, NUMBER, DATE };

// How the page shows a value that has no HTML of its own: as it is (a text
// escaped, a number in digits, a date with a four-digit year), as a link to the
// row's member, or as the state of what needs doing (its key) in its word and
// colour.
enum class Shown { AS_IS, MEMBER_LINK, STATE };

struct Column {
  std::string key;      // in ?sort=, the CSV header and the JSON key
  std::string heading;  // on the page; empty: the column is in the twins only
  ColumnKind kind = ColumnKind::TEXT;
  bool in_twins = true;  // false: on the page only
  Shown shown = Shown::AS_IS;
};

// One value: what CSV and JSON give (UTF-8; a date as YYYY-MM-DD, a number in
// digits) and, where it is not made from them as its column says, what the page
// shows. A number or date without a value is JSON null; an empty value sorts
// last in either order. Only the rows of the page shown are made into HTML.
struct Cell {
  std::string text;
  std::optional<double> number;  // of a NUMBER column, its value
  std::string html;              // empty: made from the value
  std::optional<double> rank{};  // what the cell sorts by in place of its value
};
Cell text_cell(std::string_view utf8);
Cell html_cell(std::string_view utf8, std::string html);
Cell count_cell(long n);
// A figure as the reports print it (shown), its digits without the commas.
Cell figure_cell(float value, std::string shown);
// A date; none: no value, the page showing otherwise (a stored text that is no
// date).
Cell day_cell(const std::optional<Date>& d, std::string_view otherwise = {});

struct Row {
  std::vector<Cell> cells;   // one a column
  std::string css_class{};   // of the row on the page
  bool whole_width = false;  // its one cell spans the page's columns (a line between rows)
  int member = 0;            // the ID of the member the row is of, for Shown::MEMBER_LINK
};

struct Table {
  std::vector<Column> columns;
  std::vector<Row> rows;
  std::vector<Row> totals{};  // lines under the rows, on the page only, never sorted
  std::string label{};        // what the table lists, for its scroll region
};

// The table with only the columns of the keys given, in its order.
void keep_columns(Table& table, std::initializer_list<std::string_view> keys);

// What a request asks of a table: the column it is sorted by and the order
// (none: the list's own order), the page, and the fields of the query not
// understood, in words.
struct TableView {
  std::string sort;
  bool descending = false;
  std::size_t page = 1;
  std::string notice;
};
TableView table_view(const Table& table, const Asked& a);
// The rows in the view's order; equal values keep the list's own order.
void sort_rows(Table& table, const TableView& view);

// The number of pages of rows_a_page rows (at least 1), and the view's page kept
// within them.
std::size_t page_count(const Table& table, std::size_t rows_a_page);

// The table on the page: each heading a link that sorts by its column (the
// other way when it is sorted so already), the rows of the view's page, the
// totals, inside a region that scrolls sideways on a narrow screen; then the
// links to the pages before and after.
struct TableLayout {
  std::size_t rows_a_page = 0;   // 0: every row on one page
  std::string_view sort_path{};  // where the headings sort: the page's own path unless told
  std::string_view anchor{};     // of the table on its page, for the headings' links ("shifts")
};
std::string table_html(const Table& table, const TableView& view, const Asked& a,
                       const TableLayout& layout = {});

// "Download as CSV or JSON": the twins' addresses, the query of this one kept
// but for its page.
std::string twin_links(const Asked& a, std::string_view base);

// The twins: CSV (a header line of the keys, CR LF) and JSON (an array of
// objects, a key a column), downloads named name.csv and name.json.
std::string table_csv(const Table& table);
std::string table_json(const Table& table);
Response csv_download(const Table& table, const std::string& name);
Response json_download(const Table& table, const std::string& name);

// A UTF-8 text as a JSON string, quotes included.
std::string json_string(std::string_view utf8);

}  // namespace web
