// A list as a table, and its twins.
#include "tools/web/pages/table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/desk/due.h"
#include "tools/web/html.h"
#include "tools/web/pages/pieces.h"

namespace web {

// Makes cells, reads the sort and page asked for out of a query, and writes a table as HTML, CSV
// or JSON. A request's fields become a TableView through table_view, sort_rows reorders the
// table's rows in place by it, and the writers then take the rows as they stand, so sorting has to
// come before writing. The HTML is cut to one page and ends with the totals, while CSV and JSON
// give all rows and no totals. Cells belong to columns by position alone, so a row's cells must
// follow the order of the columns.
Cell text_cell(std::string_view utf8) { return Cell{std::string(utf8), std::nullopt, {}}; }

Cell html_cell(std::string_view utf8, std::string html) {
  return Cell{std::string(utf8), std::nullopt, std::move(html)};
}

Cell count_cell(long n) { return Cell{std::to_string(n), static_cast<double>(n), {}}; }

// The three parts serve different readers: for "1,234.50" the twins get 1234.50, sorting uses
// value, and the page shows the text with its comma. The shown text becomes the cell's HTML, which
// row_html writes without escaping.
Cell figure_cell(float value, std::string shown) {
  std::string digits = shown;
  std::erase(digits, ',');
  return Cell{std::move(digits), static_cast<double>(value), std::move(shown)};
}

Cell day_cell(const std::optional<Date>& d, std::string_view otherwise) {
  // The text stays empty, so the day counts as missing when sorted and is null in JSON. The words
  // shown instead are escaped here because row_html writes a cell's HTML as it is.
  if (!d) return Cell{{}, std::nullopt, escaped(otherwise)};
  return Cell{iso_text(*d), std::nullopt, {}};
}

namespace {

// The fields of the query but those named, in their order.
Query without(const Query& query, std::initializer_list<std::string_view> names) {
  Query kept;
  for (const auto& field : query)
    if (std::find(names.begin(), names.end(), field.first) == names.end()) kept.push_back(field);
  return kept;
}

// Only A to Z change; the bytes of other UTF-8 characters pass through, so accented capitals and
// small letters sort as different.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool text_before(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

// A NUMBER column is judged by the number and not the text, so a cell with text but no number
// counts as empty there.
bool empty_value(const Column& c, const Cell& cell) {
  return c.kind == ColumnKind::NUMBER ? !cell.number : cell.text.empty();
}

}  // namespace

void keep_columns(Table& t, std::initializer_list<std::string_view> keys) {
  // Decided before anything is erased, since the columns themselves are cut first and the rows
  // must still be cut by the old positions.
  std::vector<bool> kept;
  for (const Column& c : t.columns)
    kept.push_back(std::find(keys.begin(), keys.end(), c.key) != keys.end());
  auto keep = [&](auto& cells) {
    std::size_t i = 0;
    // The counter is captured by reference, so it advances with each cell even if the algorithm
    // copies the predicate. Cells beyond the last column are kept.
    std::erase_if(cells, [&](const auto&) { return i < kept.size() && !kept[i++]; });
  };
  keep(t.columns);
  for (Row& row : t.rows) keep(row.cells);
  for (Row& row : t.totals) keep(row.cells);
}

// The notice quotes the query's words as they came, so whoever prints it must escape it. An
// unknown column or order does not fail the request: the list's own order or ascending stands in.
TableView table_view(const Table& table, const Asked& a) {
  TableView view;
  const std::string sort = query_value(a.query, "sort"), order = query_value(a.query, "order");
  if (!sort.empty()) {
    if (std::any_of(table.columns.begin(), table.columns.end(),
                    [&](const Column& c) { return c.key == sort; }))
      view.sort = sort;
    else
      view.notice +=
          "There is no column \"" + sort + "\" to sort by: the list is in its own order. ";
  }
  if (order == "desc")
    view.descending = true;
  else if (!order.empty() && order != "asc")
    view.notice += "The order \"" + order + "\" is not understood (asc or desc): ascending. ";
  // Not checked against the number of pages here; table_html brings it into range.
  if (const std::optional<int> page = id_number(query_value(a.query, "page")))
    view.page = static_cast<std::size_t>(*page);
  return view;
}

void sort_rows(Table& table, const TableView& view) {
  const auto at = std::find_if(table.columns.begin(), table.columns.end(),
                               [&](const Column& c) { return c.key == view.sort; });
  // Tested before the iterator is dereferenced, as the view may name no column of this table.
  if (view.sort.empty() || at == table.columns.end()) return;
  const Column& column = *at;
  const auto c = static_cast<std::size_t>(at - table.columns.begin());
  // Reads the sorted column's cell in each row unchecked, so every row needs a cell at that
  // position.
  std::stable_sort(table.rows.begin(), table.rows.end(), [&](const Row& x, const Row& y) {
    const Cell &a = x.cells[c], &b = y.cells[c];
    // Ranks count only when both cells have one, and they come before the test for empty values,
    // so a ranked cell without a value takes its rank's place in either order.
    if (a.rank && b.rank) return view.descending ? *b.rank < *a.rank : *a.rank < *b.rank;
    const bool a_empty = empty_value(column, a), b_empty = empty_value(column, b);
    // Two empty cells give false both ways round and so count as equal.
    if (a_empty || b_empty) return !a_empty && b_empty;  // no value last, either way
    // Descending swaps the operands instead of negating the result: a negated comparison would be
    // true for equal values, which breaks the strict ordering stable_sort needs.
    if (view.descending)
      return column.kind == ColumnKind::NUMBER ? *b.number < *a.number
             : column.kind == ColumnKind::DATE ? b.text < a.text
                                               : text_before(b.text, a.text);
    // ISO dates compare rightly as plain text, since year, month and day come in that order with
    // fixed widths.
    return column.kind == ColumnKind::NUMBER ? *a.number < *b.number
           : column.kind == ColumnKind::DATE ? a.text < b.text
                                             : text_before(a.text, b.text);
  });
}

std::size_t page_count(const Table& table, std::size_t rows_a_page) {
  if (rows_a_page == 0) return 1;
  // Rounds up: 101 rows at 50 a page give 150 / 50 = 3 pages, 100 rows give 149 / 50 = 2. No rows
  // give 0, raised to 1 so that the page number less one cannot go below zero in table_html.
  return std::max<std::size_t>(1, (table.rows.size() + rows_a_page - 1) / rows_a_page);
}

namespace {

std::string heading_html(const Column& c, const TableView& view, const Asked& a,
                         const TableLayout& layout) {
  const std::string_view path = layout.sort_path.empty() ? a.path : layout.sort_path;
  const bool sorted = view.sort == c.key;
  // The page is dropped too, so a new sort starts from the first page; the other fields, such as
  // filters, stay.
  Query q = without(a.query, {"sort", "order", "page"});
  q.emplace_back("sort", c.key);
  // Only a column now sorted ascending gets a link to descending; one sorted descending, or not
  // sorted, leads to ascending.
  q.emplace_back("order", sorted && !view.descending ? "desc" : "asc");
  const std::string number = c.kind == ColumnKind::NUMBER ? " class=\"n\"" : "";
  const std::string aria =
      sorted ? std::string(" aria-sort=\"") + (view.descending ? "descending" : "ascending") + "\""
             : "";
  const std::string mark = sorted ? std::string(" <span class=\"sorted\">") +
                                        (view.descending ? "&#9660;" : "&#9650;") + "</span>"
                                  : "";
  return "<th scope=\"col\"" + number + aria + ">" +
         link(std::string(path) + query_text(q) +
                  (layout.anchor.empty() ? "" : "#" + std::string(layout.anchor)),
              escaped(c.heading)) +
         mark + "</th>";
}

// What the page shows of a cell that has no HTML of its own.
std::string made_html(const Column& c, const Cell& cell, const Row& row, const Asked& a) {
  // Each case that finds nothing to dress up (a row without a member, an unknown state key, a text
  // that is no date) falls through to the escaped text.
  switch (c.shown) {
    case Shown::MEMBER_LINK:
      if (row.member) return link(member_href(row.member, a), escaped(cell.text));
      break;
    case Shown::STATE:
      for (std::size_t s = 0; s < desk::STATE_COUNT; ++s)
        if (const auto state = static_cast<desk::State>(s); cell.text == desk::state_key(state))
          return state_badge(state, desk::state_words(state));
      break;
    case Shown::AS_IS:
      if (c.kind == ColumnKind::DATE)
        if (const std::optional<Date> d = parse_date(cell.text)) return shown_date(*d);
      break;
  }
  return escaped(cell.text);
}

std::string row_html(const Table& t, const Row& row, std::size_t shown_columns, const Asked& a) {
  std::string out = row.css_class.empty() ? "<tr>" : "<tr class=\"" + row.css_class + "\">";
  // Only the first cell's HTML is written, so a text without HTML leaves the line blank.
  if (row.whole_width)
    return out + "<td colspan=\"" + std::to_string(shown_columns) + "\">" +
           (row.cells.empty() ? std::string() : row.cells[0].html) + "</td></tr>";
  for (std::size_t c = 0; c < t.columns.size() && c < row.cells.size(); ++c) {
    const Column& column = t.columns[c];
    // The same test counts shown_columns in table_html; the two must agree or the colspan of
    // whole-width rows is wrong.
    if (column.heading.empty()) continue;
    const Cell& cell = row.cells[c];
    out += td(cell.html.empty() ? made_html(column, cell, row, a) : cell.html,
              column.kind == ColumnKind::NUMBER);
  }
  return out + "</tr>";
}

// The links to the pages before and after this one.
std::string pager(const Asked& a, const Table& t, std::size_t page_no, std::size_t pages) {
  if (pages <= 1) return {};
  // Sort and order stay in the query, so the next page continues the same ordering.
  auto with_page = [&](std::size_t n) {
    Query q = without(a.query, {"page"});
    q.emplace_back("page", std::to_string(n));
    return a.path + query_text(q);
  };
  std::string out = "<nav aria-label=\"Pages of " + escaped(t.label) + "\"><p>Page " +
                    std::to_string(page_no) + " of " + std::to_string(pages) + ": ";
  if (page_no > 1) out += link(with_page(page_no - 1), "Previous page") + " ";
  if (page_no < pages) out += link(with_page(page_no + 1), "Next page");
  return out + "</p></nav>\n";
}

}  // namespace

std::string table_html(const Table& t, const TableView& view, const Asked& a,
                       const TableLayout& layout) {
  std::size_t shown_columns = 0;
  std::string out = "<div class=\"scroll\" role=\"region\" tabindex=\"0\" aria-label=\"" +
                    escaped(t.label) + "\"><table><thead><tr>";
  for (const Column& c : t.columns)
    if (!c.heading.empty()) {
      out += heading_html(c, view, a, layout);
      ++shown_columns;
    }
  out += "</tr></thead><tbody>";
  const std::size_t pages = page_count(t, layout.rows_a_page);
  // Page 9 of 3 shows page 3. At 50 rows a page, page 3 of 101 rows runs from row index 100 up to,
  // not including, 101.
  const std::size_t page_no = std::min(std::max<std::size_t>(view.page, 1), pages);
  const std::size_t first = layout.rows_a_page ? (page_no - 1) * layout.rows_a_page : 0;
  const std::size_t end =
      layout.rows_a_page ? std::min(t.rows.size(), first + layout.rows_a_page) : t.rows.size();
  for (std::size_t i = first; i < end; ++i) out += row_html(t, t.rows[i], shown_columns, a);
  out += "</tbody>";
  if (!t.totals.empty()) {
    out += "<tfoot>";
    // The totals are written under each page, not just the last.
    for (const Row& row : t.totals) out += row_html(t, row, shown_columns, a);
    out += "</tfoot>";
  }
  return out + "</table></div>\n" + pager(a, t, page_no, pages);
}

std::string twin_links(const Asked& a, std::string_view base) {
  // The twins hold all rows, so a page number would mean nothing; the sort is kept so that their
  // order matches the page.
  const std::string q = query_text(without(a.query, {"page"}));
  return "Download as " + link(std::string(base) + ".csv" + q, "CSV") + " or " +
         link(std::string(base) + ".json" + q, "JSON") + ".";
}

std::string table_csv(const Table& t) {
  std::string out, header;
  for (const Column& c : t.columns)
    if (c.in_twins) header += (header.empty() ? "" : ",") + c.key;
  out = header + "\r\n";
  for (const Row& row : t.rows) {
    std::string line;
    // A flag and not a test for an empty line: the comma is due even when the first value wrote
    // nothing.
    bool first = true;
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      if (!t.columns[c].in_twins) continue;
      const Cell& cell = row.cells[c];
      line += first ? "" : ",";
      first = false;
      line +=
          t.columns[c].kind == ColumnKind::NUMBER && cell.number ? cell.text : csv_cell(cell.text);
    }
    out += line + "\r\n";
  }
  return out;
}

std::string json_string(std::string_view utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    // Where char is signed, bytes of 0x80 and up would be negative and be taken for control
    // characters; the cast lets UTF-8 through unchanged.
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", b);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

namespace {

// A number's digits as JSON takes them: no leading zeros, as many decimals as
// the digits have.
std::string json_number(const Cell& cell) {
  char* end = nullptr;
  const double v = std::strtod(cell.text.c_str(), &end);
  // The end pointer shows whether the whole text was read, so "12-3" gives null. Empty text needs
  // its own test, because there the pointer also rests on the terminator.
  if (cell.text.empty() || *end != '\0') return "null";
  const std::size_t point = cell.text.find('.');
  // For "007.50" the point is at 3 and the size is 6, so 6 - 3 - 1 = 2 places, and the value is
  // written as 7.50.
  const int places =
      point == std::string::npos ? 0 : static_cast<int>(cell.text.size() - point - 1);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, v);
  return text;
}

std::string json_value(const Column& c, const Cell& cell) {
  switch (c.kind) {
    case ColumnKind::NUMBER:
      // The number only decides between a value and null; the digits come from the text, so JSON
      // and CSV agree on the decimals and the float's rounding does not show.
      return cell.number ? json_number(cell) : "null";
    case ColumnKind::DATE:
      return cell.text.empty() ? "null" : json_string(cell.text);
    case ColumnKind::TEXT:
      break;
  }
  return json_string(cell.text);
}

}  // namespace

std::string table_json(const Table& t) {
  if (t.rows.empty()) return "[]\n";
  std::string out = "[";
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    out += r == 0 ? "\n{" : ",\n{";
    bool first = true;
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      if (!t.columns[c].in_twins) continue;
      out += (first ? "" : ",") + json_string(t.columns[c].key) + ":" +
             json_value(t.columns[c], t.rows[r].cells[c]);
      first = false;
    }
    out += "}";
  }
  return out + "\n]\n";
}

Response csv_download(const Table& table, const std::string& name) {
  return download(table_csv(table), "text/csv; charset=utf-8", name + ".csv");
}

Response json_download(const Table& table, const std::string& name) {
  return download(table_json(table), "application/json; charset=utf-8", name + ".json");
}

}  // namespace web
