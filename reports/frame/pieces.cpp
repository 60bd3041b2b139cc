/*
 * Builds the shared month form and the spaced number text afresh on each call, keeping no state.
 */
#include "reports/frame/pieces.h"

#include "framework/console.h"

namespace frame {

framework::Form month_form(std::vector<framework::FormText> more) {
  framework::Form form = {
      .fields = 1,
      .texts = {{1, 1, "FORM-D"}, {1, 71, "F1 = MENU"}, {7, 31, "SELECT MONTH  __"}},
  };
  // Only the texts grow here; the form's field count stays 1.
  form.texts.insert(form.texts.end(), more.begin(), more.end());
  return form;
}

std::string plain_number(float value) {
  return (value < 0 ? "-" : " ") + framework::trim_number(value) + " ";
}

}  // namespace frame
