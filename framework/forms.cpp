/*
 * Paints forms and reads their fields key by key. run_fields calls one handler for each field and
 * uses con.field_no as its loop counter, so an entry routine called by a handler can lead back to
 * the previous field by changing it. enter_number and enter_text tell through con.exit_code how
 * the entry ended, and keep the caller's current value when nothing was typed. Each key comes
 * through wait_key, which also sends on what was printed.
 */
#include "framework/forms.h"

#include <cmath>
#include <stdexcept>

#include "framework/printout.h"

namespace framework {

namespace {

// The field loop lands on the previous field because it adds 1 after this.
void step_field_back(Console& con) {
  // From field 3 this sets 1 and the loop goes on with 2; from field 1 or 2 it sets 0 and the loop
  // goes on with 1.
  con.field_no = con.field_no <= 1 ? 0 : static_cast<int16_t>(con.field_no - 2);
}

bool is_single(const std::string& key, char c) { return key.size() == 1 && key[0] == c; }

}  // namespace

void show_at(Console& con, int row, int column, std::string_view text) {
  con.screen.show_cursor(false);
  con.screen.move(row, column);
  con.screen.write(text);
}

// A printer that failed stays told on every new screen.
static void show_printer_trouble(Console& con) {
  if (con.printer_failed) show_message(con, PRINTER_ERROR);
}

void clear_screen(Console& con) {
  con.screen.clear();
  // The message leaves the cursor on row 24, so it has to come before the move to the top left
  // corner.
  show_printer_trouble(con);
  con.screen.show_cursor(false);
  con.screen.move(1, 1);
}

void paint_form(Console& con, const Form& form) {
  con.screen.clear();
  for (const FormText& t : form.texts) show_at(con, t.row, t.column, t.text);
  // Comes after the texts, so that a form text on row 24 cannot cover the printer message.
  show_printer_trouble(con);
  con.screen.refresh();
}

bool run_fields(Console& con, const Form& form, const std::vector<FieldHandler>& fields,
                const std::function<bool()>& after_field) {
  // The handlers are indexed unchecked below, so a wrong count has to stop here.
  if (fields.size() != static_cast<std::size_t>(form.fields))
    throw std::logic_error("a form needs one handler for each of its fields");
  for (con.field_no = 1; con.field_no <= form.fields; ++con.field_no) {
    if (con.field_no < 1) continue;  // led back before field 1: field 1 again
    fields[static_cast<std::size_t>(con.field_no - 1)]();
    // Ending early leaves con.field_no at the field just worked; a complete pass leaves it at
    // form.fields + 1.
    if (after_field && !after_field()) return false;
  }
  return true;
}

float enter_number(Console& con, int row, int column, int length, float low, float high,
                   float& current) {
  con.exit_code = EXIT_ACCEPTED;
  for (;;) {
    con.screen.move(row, column);
    con.screen.show_cursor(true);
    std::string buffer;
    int position = 1;
    bool typed = true;  // false: nothing typed, the current value stands
    while (position <= length) {
      std::string key = wait_key(con);
      unsigned char first = static_cast<unsigned char>(key[0]);
      if (first >= 32) con.screen.write(key.substr(0, 1));
      if (key.size() == 1 && first >= '0' && first <= '9') {
        buffer += key[0];
        ++position;
        continue;
      }
      if (is_single(key, KEY_ENTER) || is_single(key, '-')) {
        // The minus sign ends the entry, so it is typed after the digits: 5 and then - gives -5.
        // With no digits it negates the current value.
        if (key[0] == '-') con.exit_code = EXIT_NEGATIVE;
        typed = !buffer.empty();
        break;
      }
      if (is_single(key, KEY_BACKSPACE)) {
        // With two digits typed, position goes from 3 to 2 and the second digit is dropped; it
        // stays on the screen until typed over. With none typed, position becomes 0 and the entry
        // ends as a step back.
        --position;
        if (position >= 1) {
          con.screen.move(row, column + position - 1);
          buffer.pop_back();
          continue;
        }
        con.exit_code = EXIT_BACK;
        typed = false;
        break;
      }
      if (int16_t fk = key.size() == 1 ? function_key_exit(key[0]) : 0) {
        con.exit_code = fk;
        // A function key leaves at once: digits typed so far are dropped, and neither the range
        // test nor the redrawing is done.
        return current;
      }
      // Anything else was echoed and is typed over by the next key.
      con.screen.move(row, column + position - 1);
    }

    float value;
    if (typed) {
      // Gathered as a double, so that a long number is rounded to float once at the end and not at
      // each digit.
      double digits = 0;
      for (char c : buffer) digits = digits * 10 + (c - '0');
      value = static_cast<float>(digits);
      // The range is tested before the sign is applied, so low and high bound the digits as typed.
      // A value outside it starts the entry again with an empty buffer.
      if (value < low || value > high) {
        con.exit_code = EXIT_ACCEPTED;
        continue;
      }
    } else {
      value = current;
      // Only the whole part is tested, so a current value of 12.5 passes a high of 12.
      float whole = std::trunc(value);
      if (whole < low || whole > high) {
        con.exit_code = EXIT_ACCEPTED;
        continue;
      }
      // The step back waits until the current value has passed the range test; until then
      // Backspace only restarts this field.
      if (con.exit_code == EXIT_BACK) step_field_back(con);
    }
    if (con.exit_code == EXIT_NEGATIVE) value = -value;
    current = value;
    con.screen.move(row, column);
    con.screen.show_cursor(true);
    // As many digit places as the field is long, cut from just left of the point of
    // FRACTION_MASK (up to twelve).
    std::string_view mask = FRACTION_MASK.substr(0, FRACTION_MASK.find('.'));
    con.screen.write(edit_mask(value, mask.substr(mask.size() - static_cast<std::size_t>(length))));
    return value;
  }
}

// length goes in as the width of the field and comes back as the number of characters typed when
// Enter ends a shorter text. In the other cases it is unchanged, so a caller that asks again has
// to set it anew.
std::string enter_text(Console& con, int row, int column, int& length, std::string& current) {
  con.exit_code = EXIT_ACCEPTED;
  const int width = length;
  con.screen.move(row, column);
  con.screen.show_cursor(true);
  std::string buffer;
  std::string result;
  int position = 1;
  bool ended = false;
  while (position <= length) {
    std::string key = wait_key(con);
    unsigned char first = static_cast<unsigned char>(key[0]);
    if (first >= 32) con.screen.write(key.substr(0, 1));
    // Accepts the characters from the blank to z; one above that, such as {, is echoed and then
    // typed over.
    if (key.size() == 1 && first >= 32 && first <= 122) {
      buffer += key[0];
      ++position;
      continue;
    }
    if (is_single(key, KEY_ENTER)) {
      if (position == 1) {
        result = current;
      } else {
        length = position - 1;
        result = current = buffer;
      }
      ended = true;
      break;
    }
    if (is_single(key, KEY_BACKSPACE)) {
      --position;
      if (position >= 1) {
        con.screen.move(row, column + position - 1);
        buffer.pop_back();
        continue;
      }
      con.exit_code = EXIT_BACK;
      step_field_back(con);
      result = current;
      ended = true;
      break;
    }
    if (int16_t fk = key.size() == 1 ? function_key_exit(key[0]) : 0) {
      con.exit_code = fk;
      // Leaves current and length untouched and does not redraw the field.
      return current;
    }
    con.screen.move(row, column + position - 1);
  }
  if (!ended) result = current = buffer;  // the field was filled

  con.screen.move(row, column);
  con.screen.show_cursor(true);
  con.screen.write(current);
  // Blanks the rest of the field after a shorter text: AB in a field of five is followed by three
  // blanks.
  if (width > length) con.screen.write(std::string(static_cast<std::size_t>(width - length), ' '));
  return result;
}

std::string ask_yes_no(Console& con, int row, int column, std::string_view prompt) {
  show_at(con, row, column, prompt);
  for (;;) {
    int length = 1;
    std::string current;
    // The answer is typed over the last character of the prompt: one of 28 characters at column 1
    // is answered in column 28. Enter, Backspace or a function key with nothing typed gives the
    // empty current, so the question is asked again, as it is for a small y or n.
    std::string answer =
        enter_text(con, row, column + static_cast<int>(prompt.size()) - 1, length, current);
    if (answer == "Y" || answer == "N") return answer;
  }
}

}  // namespace framework
