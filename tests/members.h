// The one builder of the members the tests' departments are made of: member(id,
// name) is a new member's record with that ID and name (and the status a test
// names), every other field as a new member's record holds it; the setters give
// what a test needs, each returning the builder for the next:
//
//   member(20, "ADAMS, SUE").shift("A").seniority("  7")
//
// It stands wherever a kit::Member does. A fixture that needs a field no setter
// gives sets it on the kit::Member.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "tools/kit/kit.h"

namespace test_members {

class Member {
 public:
  Member(int id, std::string name, std::string status) {
    m_.id = id;
    m_.name = std::move(name);
    m_.status = std::move(status);
  }
  operator kit::Member() const& { return m_; }
  operator kit::Member() && { return std::move(m_); }

  // The address; the state is Illinois unless told.
  Member& address(std::string street, std::string city, long zip, std::string state = "IL") {
    m_.street = std::move(street);
    m_.city = std::move(city);
    m_.zip = zip;
    m_.state = std::move(state);
    return *this;
  }
  Member& phone(long area_code, long exchange, long line_number) {
    m_.area_code = area_code;
    m_.exchange = exchange;
    m_.line_number = line_number;
    return *this;
  }
  // The assignment, which the reports by shift take as the shift.
  Member& shift(std::string assignment) {
    m_.assignment = std::move(assignment);
    return *this;
  }
  Member& rank(std::string rank) {
    m_.rank = std::move(rank);
    return *this;
  }
  Member& seniority(std::string seniority) {
    m_.seniority = std::move(seniority);
    return *this;
  }
  Member& appointed(std::string date) {
    m_.appointed_date = std::move(date);
    return *this;
  }
  // The team numbers, 0 for no team.
  Member& teams(std::array<int, 6> teams) {
    m_.teams = teams;
    return *this;
  }

 private:
  kit::Member m_;
};

inline Member member(int id, std::string name, std::string status = "") {
  return Member(id, std::move(name), std::move(status));
}

}  // namespace test_members
