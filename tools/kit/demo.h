// The made-up department of trainrec demo, as it stands on its report date,
// 03/15/85: the same number of members always gives the same department.
#pragma once

#include "tools/kit/kit.h"

namespace trainrec {

kit::Department make_department(int members);

}  // namespace trainrec
