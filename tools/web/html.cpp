// The pages' HTML pieces.
#include "tools/web/html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/export/export.h"
#include "tools/text/cp437.h"

namespace web {

namespace {

// Both kinds of quote are replaced, so the result can stand inside a quoted attribute as well as
// in running text. Bytes of 0x80 and above fall through unchanged, which lets file_text feed
// multi-byte characters in one byte at a time.
void append_escaped(std::string& out, char c) {
  switch (c) {
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '&':
      out += "&amp;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
  }
}

// The length of the UTF-8 sequence at s[i], or 0 when it is none.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length: 0x41 gives 1, 0xC3 gives 2 (0xC3 >> 5 is 6), 0xE2
  // gives 3, 0xF0 gives 4. A continuation byte such as 0x80 matches none of these and gives 0.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end of the text counts as none; this test also keeps the loop below
  // from reading past the end.
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
  return n;
}

std::string number_text(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
  return buffer;
}

}  // namespace

// Takes text as the files store it, in code page 437 with blanks on the right. The blanks are cut
// first ("SMITH   " keeps 5 bytes, a field of blanks gives an empty string), and escaping comes
// after the conversion so that it works on the final characters. Text that is already UTF-8 goes
// through escaped instead.
std::string file_text(std::string_view bytes) {
  const std::size_t end = bytes.find_last_not_of(' ');
  const std::string utf8 =
      text::cp437_to_utf8(bytes.substr(0, end == std::string_view::npos ? 0 : end + 1));
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) append_escaped(out, c);
  return out;
}

// Takes UTF-8 that may be malformed and gives well-formed HTML text. A multi-byte sequence is
// copied whole: its bytes are 0x80 or more, so none of them can be a character that needs
// escaping.
std::string escaped(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = utf8_length(utf8, i);
    if (n == 0) {
      // One replacement character for one bad byte, then on from the next: for 0xC3 followed by
      // "<", the 0xC3 is replaced and the "<" is still escaped in its own turn.
      out += "\xEF\xBF\xBD";
      ++i;
    } else if (n == 1) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      // Control characters, tab and line feed among them, become blanks, so the result stays on
      // one line.
      if (b < 32 || b == 127)
        out += ' ';
      else
        append_escaped(out, utf8[i]);
      ++i;
    } else {
      out.append(utf8.substr(i, n));
      i += n;
    }
  }
  return out;
}

// A spreadsheet takes a cell that begins with one of these four signs for a formula; the
// apostrophe in front makes it text. So "=1+1" goes out as "'=1+1", and "-5" is marked as text
// too. The apostrophe is added before csv_field does its quoting, so it lands inside the cell.
std::string csv_cell(std::string_view utf8) {
  if (!utf8.empty() && (utf8[0] == '=' || utf8[0] == '+' || utf8[0] == '-' || utf8[0] == '@'))
    return exporter::csv_field("'" + std::string(utf8), false);
  return exporter::csv_field(utf8, false);
}

namespace {

// The step of the value axis: 1, 2 or 5 times a power of ten, so that the
// largest value takes at most four steps.
float axis_step(float most) {
  // Written as a negation so that NaN is caught along with zero and negatives, before the
  // logarithm is taken.
  if (!(most > 0)) return 1;
  // The power of ten at or below a quarter of the largest value. For 130, a quarter is 32.5 and
  // the power 10; 130/10 and 130/20 are over 4, 130/50 is 2.6, so the step is 50. For 300 it takes
  // the factor 10, a step of 100.
  float power = std::pow(10.0f, std::floor(std::log10(most / 4)));
  for (float f : {1.0f, 2.0f, 5.0f, 10.0f})
    if (most / (f * power) <= 4) return f * power;
  return 10 * power;
}

// %g leaves off needless zeros, so steps show as 50 or 0.5; from a million up it changes to
// exponent form.
std::string tick_text(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

}  // namespace

// Draws a group of bars for each label, with one bar per series, matched by index. The classes s0,
// s1 and so on tie bars and key to style_sheet, which has colours for s0 to s2; a fourth series
// needs a rule added there.
std::string bar_chart(std::string_view caption, const std::vector<std::string>& labels,
                      const std::vector<ChartSeries>& series) {
  float most = 0;
  for (const ChartSeries& s : series)
    for (float v : s.values) most = std::max(most, v);
  const float step = axis_step(most);
  // A largest value of 130 with step 50 gives a top of 150. When there are only zeros the step is
  // 1 and so is the top, which keeps the divisions by top below from dividing by zero.
  const float top = std::max(step, std::ceil(most / step) * step);  // the highest label
  const int width = 640, height = 220, left = 48, bottom = 30, up = 10;
  const int plot = height - bottom - up;
  // Whole units of the view box: twelve labels give (640 - 48) / 12 = 49 each, and with three
  // series a bar takes (49 - 6) / 3 = 14.
  const int slot = labels.empty() ? 1 : (width - left) / static_cast<int>(labels.size());
  const int bar = std::max(2, (slot - 6) / std::max<int>(1, static_cast<int>(series.size())));
  std::string svg = "<figure class=\"chart\"><svg role=\"img\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) +
                    "\" xmlns=\"http://www.w3.org/2000/svg\"><title>" + escaped(caption) +
                    "</title>";
  // The value axis: a line and a label at every step, hours from 0 up.
  for (float v = 0; v <= top * 1.0001f; v += step) {
    // SVG counts y downwards, so heights are taken off the baseline at 190: with a top of 150, the
    // line for 50 lies 60 units up, at 130. The slight excess allowed in the loop's limit keeps
    // the highest line when repeated adding of the step rounds a little above top.
    const int y = height - bottom - static_cast<int>(std::lround(v / top * plot));
    svg += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(y) + "\" x2=\"" +
           std::to_string(width) + "\" y2=\"" + std::to_string(y) + "\" class=\"" +
           (v == 0 ? "axis" : "grid") + "\"/><text x=\"" + std::to_string(left - 4) + "\" y=\"" +
           std::to_string(y + 4) + "\" class=\"scale\">" + tick_text(v) + "</text>";
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int x0 = left + static_cast<int>(i) * slot + 3;
    for (std::size_t k = 0; k < series.size(); ++k) {
      // A series shorter than the labels is drawn as zero for the rest.
      const float v = i < series[k].values.size() ? series[k].values[i] : 0;
      const int h = static_cast<int>(std::lround(v / top * plot));
      // One unit less than its share leaves a gap between neighbours; as a share is at least 2,
      // the width stays at least 1. The title inside gives the exact figure, which the rounded
      // height cannot.
      svg += "<rect class=\"s" + std::to_string(k) + "\" x=\"" +
             std::to_string(x0 + static_cast<int>(k) * bar) + "\" y=\"" +
             std::to_string(height - bottom - h) + "\" width=\"" + std::to_string(bar - 1) +
             "\" height=\"" + std::to_string(h) + "\"><title>" + escaped(labels[i]) + " " +
             escaped(series[k].name) + ": " + number_text(v) + "</title></rect>";
    }
    svg += "<text x=\"" + std::to_string(x0) + "\" y=\"" + std::to_string(height - 10) +
           "\" class=\"label\">" + escaped(labels[i]) + "</text>";
  }
  svg += "</svg><figcaption>" + escaped(caption) + ":";
  for (std::size_t k = 0; k < series.size(); ++k)
    svg += " <span class=\"key s" + std::to_string(k) + "\"></span>" + escaped(series[k].name);
  svg += "</figcaption></figure>\n";
  return svg;
}

// Builds the query with its leading "?", or an empty string for no fields, so it can be put
// straight after a path. A field with an empty value is still written, as "name=".
std::string query_text(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    out += out.empty() ? "?" : "&";
    for (const std::string* t : {&name, &value}) {
      for (char c : *t) {
        const auto b = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.') {
          out += c;
        } else {
          char hex[4];
          // The unsigned byte matters here: a negative char would be widened and print as more
          // than two digits. A blank becomes %20 and the two bytes of an accented letter become
          // two such groups; the buffer just holds the sign, two digits and the closing null.
          std::snprintf(hex, sizeof hex, "%%%02X", b);
          out += hex;
        }
      }
      if (t == &name) out += '=';
    }
  }
  return out;
}

// Puts the frame round a finished body. The frame's own texts are escaped here, and each
// navigation link carries the as-of date so that it survives a change of page.
std::string page(const PageFrame& f, std::string_view body) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>" +
      escaped(f.title) + " - " + escaped(f.department) +
      "</title><link rel=\"stylesheet\" href=\"/style.css\"></head><body>\n"
      "<header><nav aria-label=\"Pages\"><ul>"
      "<li><a href=\"/" +
      query_text({{"as_of", f.as_of_iso}}) +
      "\">What needs doing</a></li>"
      "<li><a href=\"/members" +
      query_text({{"as_of", f.as_of_iso}}) +
      "\">Members</a></li>"
      "<li><a href=\"/expirations" +
      query_text({{"as_of", f.as_of_iso}}) +
      "\">Expirations</a></li>"
      "<li><a href=\"/hours" +
      query_text({{"as_of", f.as_of_iso}}) +
      "\">Hours</a></li>"
      "<li><a href=\"/teams" +
      query_text({{"as_of", f.as_of_iso}}) +
      "\">Teams</a></li>"
      "<li><a href=\"/printed" +
      query_text({{"as_of", f.as_of_iso}}) +
      "\">Printed</a></li>"
      "</ul></nav>\n<form class=\"as-of\" method=\"get\" action=\"" +
      escaped(f.path) + "\">";
  // Submitting a GET form replaces the query of its address, so the page's other fields must
  // travel as hidden inputs. The date is left out because the visible input sends it; otherwise it
  // would go twice.
  for (const auto& [name, value] : f.keep)
    if (name != "as_of" && !value.empty())
      out +=
          "<input type=\"hidden\" name=\"" + escaped(name) + "\" value=\"" + escaped(value) + "\">";
  // A date input accepts its value only as YYYY-MM-DD, hence as_of_iso here and as_of in the text
  // people read.
  out +=
      "<label for=\"as_of\">As of</label> <input id=\"as_of\" name=\"as_of\" type=\"date\" "
      "value=\"" +
      escaped(f.as_of_iso) +
      "\"> <button type=\"submit\">Show</button></form></header>\n"
      "<main><h1>" +
      escaped(f.title) + "</h1>\n<p class=\"as-of-line\">" + escaped(f.department) + " as of " +
      escaped(f.as_of) + "</p>\n";
  // Added as it is: the caller must already have escaped what it put in.
  out += body;
  out += "</main>\n<footer>" + escaped(f.department) + " &middot; as of " + escaped(f.as_of) +
         "</footer>\n</body></html>\n";
  return out;
}

// The view refers to a string literal, so it stays valid for the life of the program. Class names
// here must agree with those written by bar_chart and page. On paper the header with its form is
// hidden, and the series turn to black and greys.
std::string_view style_sheet() {
  return R"(body{font-family:system-ui,sans-serif;margin:0;color:#111;background:#fff;line-height:1.4}
header{background:#1d3557;color:#fff;padding:.5rem 1rem;display:flex;flex-wrap:wrap;gap:1rem;align-items:center;justify-content:space-between}
header a{color:#fff}
nav ul{list-style:none;display:flex;flex-wrap:wrap;gap:1rem;margin:0;padding:0}
main{padding:1rem;max-width:72rem}
h1{font-size:1.5rem;margin:.5rem 0}
h2{font-size:1.2rem;margin-top:1.5rem;border-bottom:2px solid #1d3557}
table{border-collapse:collapse;margin:.5rem 0}
th,td{border:1px solid #999;padding:.15rem .5rem;text-align:left;vertical-align:top}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}
thead th{background:#e9eef5}
.state{font-weight:bold;white-space:nowrap;padding:0 .35em;border:1px solid #555;border-radius:.25em;text-decoration:none}
.state.overdue{background:#fbd5d5;border-color:#a00;color:#600}
.state.due30{background:#fde0bd;border-color:#a85400;color:#5c2e00}
.state.due60{background:#fff1b8;border-color:#8a6d00;color:#443600}
.state.due90{background:#d8f0d4;border-color:#2b6e2b;color:#173d17}
.state.later{font-weight:normal}
.state.undated{background:#eee;border-style:dashed}
.scroll{overflow-x:auto;max-width:100%}
th a{color:inherit}
.sorted{font-size:.8em}
tr.more td{font-style:italic}
ul.counts,ul.tabs{list-style:none;display:flex;flex-wrap:wrap;gap:.4rem 1.2rem;padding:0;margin:.5rem 0}
.notice{border:3px solid #b00;padding:.5rem 1rem;font-weight:bold}
.note{border-left:4px solid #1d3557;padding:.25rem .75rem}
.deleted{border:3px double #111;padding:.5rem 1rem;font-weight:bold}
.chart svg{max-width:40rem;width:100%;height:auto}
.chart .axis{stroke:#111}
.chart .grid{stroke:#bbb;stroke-dasharray:3 3}
.chart text{font-size:11px;fill:#111}
.chart .scale{text-anchor:end}
.s0{fill:#1d3557;background:#1d3557}.s1{fill:#e76f51;background:#e76f51}.s2{fill:#2a9d8f;background:#2a9d8f}
.key{display:inline-block;width:.8em;height:.8em;margin:0 .2em 0 .6em}
a{color:#0645ad}
a:focus,input:focus,button:focus,select:focus{outline:3px solid #f4a261;outline-offset:1px}
footer{padding:1rem;color:#333;border-top:1px solid #999}
form.search{display:flex;flex-wrap:wrap;gap:.5rem;align-items:end;margin:.5rem 0}
label{font-weight:bold}
@media print{
 header,form,.skip,nav{display:none}
 body{font-size:10pt;color:#000}
 main{max-width:none;padding:0}
 a{color:#000;text-decoration:none}
 thead{display:table-header-group}
 tr{break-inside:avoid}
 thead th{background:none;border-bottom:2px solid #000}
 h1,h2,h3,h4{break-after:avoid;page-break-after:avoid}
 .scroll{overflow:visible}
 .state{border-color:#000;background:none;color:#000}
 .state.overdue{border-width:2px}
 .chart rect.s0{fill:#000}.chart rect.s1{fill:#777}.chart rect.s2{fill:#bbb}
 .key{border:1px solid #000;print-color-adjust:exact;-webkit-print-color-adjust:exact}
 .key.s0{background:#000}.key.s1{background:#777}.key.s2{background:#bbb}
 footer{position:fixed;bottom:0;left:0;right:0;border:none;font-size:8pt;padding:0}
 @page{margin:1.5cm 1.2cm 2cm;@bottom-right{content:"Page " counter(page) " of " counter(pages);font:8pt sans-serif}}
}
)";
}

}  // namespace web
