// The one builder of the members the tests' departments are made of: the ID, the
// name and the status a test names, every other field as a new member's record
// holds it. A family's fixture that needs more fields sets them on the result.
#pragma once

#include <string>
#include <utility>

#include "tools/kit/kit.h"

namespace test_members {

inline kit::Member member(int id, std::string name, std::string status = "") {
  kit::Member m;
  m.id = id;
  m.name = std::move(name);
  m.status = std::move(status);
  return m;
}

}  // namespace test_members
