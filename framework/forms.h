// Entry screens: form tables, painting them, and the field-entry routines.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/console.h"

namespace framework {

struct FormText {
  int row;
  int column;
  std::string_view text;
};

// One entry screen: its texts in painting order and its number of entry fields.
struct Form {
  int fields;
  std::vector<FormText> texts;
};

// Clears the screen and paints every text of the form with the cursor hidden.
void paint_form(Console& con, const Form& form);

// Takes one field of an entry screen; con.exit_code tells how the entry ended.
using FieldHandler = std::function<void()>;

// The field loop of an entry screen: field n (from 1) is taken by fields[n - 1],
// one handler for each of the form's fields, and after every field after_field
// (when given) says whether the loop goes on. Backspace at the start of a field
// goes back to the one before it (field 1 is asked again); a handler or
// after_field leads elsewhere by setting con.field_no to the field before the
// one to take next, or to the last field to end the loop. Returns true when the
// loop ran past the last field, false when after_field stopped it.
bool run_fields(Console& con, const Form& form, const std::vector<FieldHandler>& fields,
                const std::function<bool()>& after_field = {});

// Takes a whole number of up to length digits at row, column. Returns the result
// and sets exit_code; current becomes the result when the entry is accepted.
float enter_number(Console& con, int row, int column, int length, float low, float high,
                   float& current);

// Takes up to length characters. When Enter ends a shorter entry, length becomes
// the number typed, so callers set it again before every call.
std::string enter_text(Console& con, int row, int column, int& length, std::string& current);

// Writes the prompt (which ends in "_") and takes a one-character answer on its "_"
// until it is exactly "Y" or "N".
std::string ask_yes_no(Console& con, int row, int column, std::string_view prompt);

// Writes text at row, column with the cursor hidden.
void show_at(Console& con, int row, int column, std::string_view text);
// Clears the screen and leaves the hidden cursor at 1,1.
void clear_screen(Console& con);

}  // namespace framework
