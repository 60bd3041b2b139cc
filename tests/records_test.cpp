// The record layer: number text, the 4-byte single format, the reads with their
// end test, the lookup by ID, the walk over listed members and the hand-off file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "members.h"
#include "records/activity.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/params.h"
#include "records/person.h"
#include "tools/kit/kit.h"

using namespace records;

namespace {

using test_members::member;

// Uses EXPECT_TRUE, since gtest's ASSERT macros need a function returning void. After a failed
// open the caller therefore still gets a RandomFile, one that is not open, and the test goes on
// with it.
RandomFile open_file(const std::string& name, std::size_t length) {
  RandomFile f;
  EXPECT_TRUE(f.open(name, length)) << name;
  return f;
}

// One DATA02.DAT record cut as its layout has it: its four pieces (bytes 1-133,
// 134-265, 266-397, 398-511) and the numbers in them.
struct ActivityRecord {
  std::array<std::string, 4> pieces;
  float id = 0;                                   // bytes 1-5
  float code = 0;                                 // bytes 6-7, used by no report
  std::array<float, VALUES_PER_RECORD> values{};  // value k at index k - 1, hours x 10
};

// Reads record n; true (past_end) when there is no such record, and the record is
// left as it was.
bool read_activity(const RandomFile& data02, std::size_t n, ActivityRecord& rec) {
  const std::string_view r = data02.record(n);
  if (r.size() < 511) return true;
  rec.pieces = {std::string(r.substr(0, 133)), std::string(r.substr(133, 132)),
                std::string(r.substr(265, 132)), std::string(r.substr(397, 114))};
  rec.id = number_text(r.substr(0, 5));
  rec.code = number_text(r.substr(5, 2));
  for (int k = 0; k < VALUES_PER_RECORD; ++k) {
    const char* field = r.data() + 7 + 3 * k;
    const int tenths = digit_tenths(field);
    rec.values[k] = tenths >= 0 ? static_cast<float>(tenths) : number_text({field, 3});
  }
  return false;
}

}  // namespace

// Two functions are checked on each field. number_text gives the value of the part that reads as a
// number, and is_number_text tells whether the whole field was one. So "12.5.3" gives 12.5 but is
// no number, while an empty or blank field is a number of value 0.
TEST(NumberText, ReadsTheLeadingNumber) {
  struct Case {
    const char* field;
    float value;
    bool number;
  };
  const Case cases[] = {
      {"", 0, true},
      {"     ", 0, true},
      {"  123", 123, true},
      {"00123", 123, true},
      {"123  ", 123, true},
      {"025", 25, true},
      {" 10.25", 10.25f, true},
      {"-7", -7, true},
      {"+7", 7, true},
      {"  .5", 0.5f, true},
      {"12.5.3", 12.5f, false},
      {"12A", 12, false},
      {"1 2", 1, false},
      {"ABC", 0, false},
      {"-", 0, false},
      {".", 0, false},
      {"12-3", 12, false},
      {"999", 999, true},
      {"1234567890123", 1234567890123.0f, true},
      {"1000000000000000000000000000000000000000", HUGE_VALF, true},    // past a float: infinity
      {"0.000000000000000000000000000000000000000000000001", 0, true},  // too small: 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_text(c.field), c.value) << "'" << c.field << "'";
    EXPECT_EQ(is_number_text(c.field), c.number) << "'" << c.field << "'";
  }
}

// Numbers with a point are read as the C library converts their text: every
// number of up to seven digits, and longer ones, at every place of the point.
TEST(NumberText, DecimalsAsTheConversionRounds) {
  // Steps by 1 up to 20000 and then by 9973 up to eight digits, so that the larger numbers are
  // sampled at about ten thousand values with changing last digits.
  for (long digits = 0; digits < 100000000; digits += digits < 20000 ? 1 : 9973) {
    const std::string d = std::to_string(digits);
    // The point goes through each place of the number, from behind the last digit to one place
    // beyond the first. For 25 this gives "25.", "2.5", "0.25" and "0.025".
    for (std::size_t places = 0; places <= d.size() + 1; ++places) {
      std::string text = d;
      // Puts in enough zeros to leave one digit before the point. For 25 with 3 places, two zeros
      // make "0025", and the point put in at 4 - 3 = 1 gives "0.025".
      if (places >= text.size()) text.insert(0, places - text.size() + 1, '0');
      text.insert(text.size() - places, ".");
      const std::string bare = text.starts_with("0.") ? text.substr(1) : text;  // ".25"
      // The second form adds a sign and blanks on both sides; strtof skips the leading blank and
      // stops at the trailing one. For 0 with no places, bare is "." alone, which both sides must
      // read as 0.
      for (const std::string& field : {text, " -" + text + " ", bare}) {
        ASSERT_EQ(number_text(field), std::strtof(field.c_str(), nullptr)) << "'" << field << "'";
      }
    }
  }
}

// The last byte is the exponent plus 128 and the third holds the sign in its top bit. The
// mantissa's leading 1 is not stored. For 10, 0x84 gives 2 to the 4th, and 0x20 with the leading
// bit back is 0xA0, or 160/256 = 0.625; 0.625 * 16 = 10. For -1 the only difference from 1 is the
// 0x80 in the third byte.
TEST(SingleFormat, BytesAndRoundTrips) {
  struct Case {
    float value;
    unsigned char bytes[4];
  };
  const Case examples[] = {
      {1.0f, {0x00, 0x00, 0x00, 0x81}},   {10.0f, {0x00, 0x00, 0x20, 0x84}},
      {100.0f, {0x00, 0x00, 0x48, 0x87}}, {150.0f, {0x00, 0x00, 0x16, 0x88}},
      {0.0f, {0x00, 0x00, 0x00, 0x00}},   {-1.0f, {0x00, 0x00, 0x80, 0x81}},
  };
  for (const Case& c : examples) {
    unsigned char out[4];
    // Both directions are held against the listed bytes, because a round trip alone would also
    // pass if the two conversions shared the same wrong layout.
    float_to_single(c.value, out);
    EXPECT_EQ(0, std::memcmp(out, c.bytes, 4)) << c.value;
    EXPECT_EQ(single_to_float(c.bytes), c.value) << c.value;
  }
  // The comparison is exact, so the conversion may lose no bit of the mantissa. 16777215 is 2^24 -
  // 1, which fills all 24 bits, and 0.1 and 2.6 have no exact binary form.
  const float values[] = {0,     1,    -1,   2,    3,    7,      13,     60,    515,        10000,
                          99999, -123, 0.5f, 0.1f, 2.6f, -3.75f, 1e-20f, 1e20f, 16777215.0f};
  for (float v : values) {
    unsigned char b[4];
    float_to_single(v, b);
    EXPECT_EQ(single_to_float(b), v) << v;
  }
  // An exponent byte of 0 means zero whatever the other three bytes hold.
  const unsigned char zero_exponent[4] = {0xff, 0xff, 0xff, 0x00};
  EXPECT_EQ(single_to_float(zero_exponent), 0.0f);
}

// Records are numbered from 1 and only whole ones count. Asking for record 0 or one past the end
// gives an empty result, so callers can use emptiness as their end test.
TEST(RandomFile, CountsRecordsAndNeverCreates) {
  kit::ScratchDir dir;
  RandomFile f;
  EXPECT_FALSE(f.open("NOFILE.DAT", 10));
  EXPECT_FALSE(dir.exists("NOFILE.DAT"));
  kit::write_bytes("EMPTY.DAT", "");
  ASSERT_TRUE(f.open("EMPTY.DAT", 10));
  EXPECT_EQ(f.count(), 0u);
  EXPECT_TRUE(f.record(1).empty());
  kit::write_bytes("SHORT.DAT", "0123456789ABCDE");  // one record and a half
  // The same object is opened again on another file and must now count that file's records: 15
  // bytes at 10 each make one, and the remaining five bytes are not served as record 2.
  ASSERT_TRUE(f.open("SHORT.DAT", 10));
  EXPECT_EQ(f.count(), 1u);
  EXPECT_EQ(f.record(1), "0123456789");
  EXPECT_TRUE(f.record(2).empty());
  EXPECT_TRUE(f.record(0).empty());
  // The move hands the open file over: the new object reads the record and the old one reports
  // that it is not open.
  RandomFile moved = std::move(f);
  EXPECT_EQ(moved.record(1), "0123456789");
  EXPECT_FALSE(f.is_open());
}

TEST(RandomFile, MissingDataFileLeavesForTheMenu) {
  kit::ScratchDir dir;
  Rig rig;
  // One key is needed because the program waits for a key before it leaves. The check on
  // keys.left() below shows that this key was really taken.
  rig.type("X");
  RandomFile f;
  // run gives the name of the program that was started, or "(returned)" when the function came
  // back normally. A missing file must end in a start of HRMENU, so code after open_data_file may
  // count on an open file.
  EXPECT_EQ(rig.run([&](framework::Console& con) { open_data_file(con, f, "DATA01.DAT", 510); }),
            "HRMENU");
  EXPECT_EQ(rig.keys.left(), 0u);
  EXPECT_FALSE(dir.exists("DATA01.DAT"));
}

// Goes round in two halves: the kit builds a record from a Member, a few byte ranges are checked
// directly, and then the record layer reads the same bytes back. The direct checks matter because
// the kit and the reader could otherwise agree on a wrong layout.
TEST(Person, EveryFieldAtItsBytes) {
  kit::ScratchDir dir;
  kit::Member m = member(123, "SMITH, JOHN A");
  m.street = "12 ELM STREET";
  m.city = "SPRINGFIELD";
  m.state = "IL";
  m.zip = 62704;
  m.area_code = 217;
  m.exchange = 555;
  m.line_number = 1234;
  m.ssn1 = 123, m.ssn2 = 45, m.ssn3 = 6789;
  m.birth_date = "031550";
  m.licence = "S123-4567-8901";
  m.inventory = 42, m.height = 71, m.weight = 185;
  m.eyes = "BRN", m.hair = "BLK", m.race = "W", m.religion = "PROT";
  m.id_marks = "SCAR LEFT ARM";
  m.rank = "LT", m.assignment = "B", m.superior = "CAPT JONES";
  m.service_date = "060170", m.appointed_date = "070172";
  m.cert_level = "FF II", m.cert_expires = "123186";
  m.ems_level = "EMT", m.ems_expires = "063086";
  m.manual_issued = "Y", m.manual_date = "010185";
  m.teams = {3, 15, 0, 0, 0, 7};
  m.mcs1_done = "Y";
  m.past_departments = "OAK PARK FD";
  m.dates = {"010180", "", "123185", "", "", "", "", "070484"};
  m.degree = "Y", m.degree_type = "AAS", m.college = "STATE COLLEGE", m.degree_date = "052080";
  m.skills = "DIVING", m.goals = "CAPTAIN", m.preferred = "RESCUE";
  m.status = "A", m.ems_number = "E12345", m.seniority = "017";
  std::string r = kit::person_record(m);
  ASSERT_EQ(r.size(), 510u);
  EXPECT_EQ(r.substr(0, 5), "  123");
  // Offsets in substr count from 0. These 15 characters are the ZIP (5), area code (3), exchange
  // (3) and line number (4), side by side without separators.
  EXPECT_EQ(r.substr(74, 15), "627042175551234");
  // Six team numbers of two digits each: 03, 15, 00, 00, 00, 07.
  EXPECT_EQ(r.substr(227, 12), "031500000007");
  EXPECT_EQ(r.substr(495, 13), "AE12345   017");
  kit::write_file("DATA01.DAT", {r});

  RandomFile data01 = open_file("DATA01.DAT", PERSON_LENGTH);
  PersonRecord p;
  // read_person returns true at the end of the file, so false means that a record was read. The
  // three pieces hold 241 + 219 + 48 = 508 characters; the last two bytes of the 510 belong to
  // none of them.
  ASSERT_FALSE(read_person(data01, 1, p));
  EXPECT_EQ(p.piece1.size(), 241u);
  EXPECT_EQ(p.piece2.size(), 219u);
  EXPECT_EQ(p.piece3.size(), 48u);
  // Reading fills the pieces only. The named fields are set by this separate call, which has to
  // come after the read.
  unpack_person(p);
  EXPECT_EQ(p.id, 123);
  EXPECT_EQ(p.name, "SMITH, JOHN A       ");
  EXPECT_EQ(p.street, "12 ELM STREET                 ");
  EXPECT_EQ(p.city, "SPRINGFIELD      ");
  EXPECT_EQ(p.state, "IL");
  EXPECT_EQ(p.zip, 62704);
  EXPECT_EQ(p.area_code, 217);
  EXPECT_EQ(p.exchange, 555);
  EXPECT_EQ(p.line_number, 1234);
  EXPECT_EQ(p.ssn1 * 1000000 + p.ssn2 * 10000 + p.ssn3, 123456789);
  EXPECT_EQ(p.birth_date, "031550");
  EXPECT_EQ(p.licence, "S123-4567-8901 ");
  EXPECT_EQ(p.inventory, 42);
  EXPECT_EQ(p.height, 71);
  EXPECT_EQ(p.weight, 185);
  EXPECT_EQ(p.eyes + p.hair + p.race + p.religion, "BRNBLKW  PROT");
  EXPECT_EQ(p.id_marks, "SCAR LEFT ARM         ");
  EXPECT_EQ(p.rank, "LT  ");
  EXPECT_EQ(p.assignment, "B    ");
  EXPECT_EQ(p.superior, "CAPT JONES    ");
  EXPECT_EQ(p.service_date + p.appointed_date, "060170070172");
  EXPECT_EQ(p.cert_level + p.cert_expires, "FF II 123186");
  EXPECT_EQ(p.ems_level + p.ems_expires, "EMT063086");
  EXPECT_EQ(p.manual_issued + p.manual_date, "Y010185");
  EXPECT_EQ(p.teams, (std::array<float, 6>{3, 15, 0, 0, 0, 7}));
  EXPECT_EQ(p.mcs1_done + p.mcs2_done, "YN");
  EXPECT_EQ(p.past_departments, "OAK PARK FD" + std::string(40, ' '));
  // These dates are numbers, unlike birth_date above, so "010180" loses its leading zero and
  // becomes 10180, and a blank date becomes 0. degree_date below is treated the same way.
  EXPECT_EQ(p.dates, (std::array<float, 8>{10180, 0, 123185, 0, 0, 0, 0, 70484}));
  EXPECT_EQ(p.degree + p.degree_type, "YAAS");
  EXPECT_EQ(p.college, "STATE COLLEGE          ");
  EXPECT_EQ(p.degree_date, 52080);
  EXPECT_EQ(p.skills, "DIVING" + std::string(34, ' '));
  EXPECT_EQ(p.goals, "CAPTAIN" + std::string(40, ' '));
  EXPECT_EQ(p.preferred, "RESCUE" + std::string(29, ' '));
  EXPECT_EQ(p.status, "A");
  EXPECT_EQ(p.ems_number, "E12345   ");
  EXPECT_EQ(p.seniority, "017");

  // Past the end nothing is read and the record keeps what it held.
  EXPECT_TRUE(read_person(data01, 2, p));
  // Record 0 is answered like one past the end: true, with p left alone. The old piece1 still
  // standing afterwards shows that neither call cleared it.
  EXPECT_TRUE(read_person(data01, 0, p));
  EXPECT_EQ(p.piece1.substr(0, 5), "  123");
}

// The number fields are read as number_text reads them, whatever they hold:
// blanks before, between or after digits, signs, points, the characters next to
// the digits ("/" and ":") and bytes above 127.
TEST(Person, NumberFieldsReadAsNumberText) {
  kit::ScratchDir dir;
  using namespace std::string_literals;
  // The s suffix keeps the zero byte inside "12\0 4", where a plain literal would be cut off. In
  // "9\xfa\x39\x39" the nines are written as escapes because a hex escape takes in every hex digit
  // that follows it.
  const std::string texts[] = {"62704",    "  704", "    7",   "     ", "0 704", "7    ",
                               " 7 0 ",    "-1234", "12.5 ",   "1/234", "12:45", "+1234",
                               "  .5 ",    "99999", "00000",   "/////", ":::::", "9\xfa\x39\x39",
                               "\xff\xff", "1\t23", "12\0 4"s, "0.001"};
  for (const std::string& text : texts) {
    // Starts from blanks, so a text shorter than its field is filled up with blanks on the right.
    std::string r(PERSON_LENGTH, ' ');
    r.replace(74, text.size(), text);      // the ZIP, bytes 75-79
    r.replace(292, text.size(), text);     // the first further date, bytes 293-298
    r.replace(227, 2, text.substr(0, 2));  // the first team, bytes 228-229
    kit::write_file("DATA01.DAT", {r});
    RandomFile data01 = open_file("DATA01.DAT", PERSON_LENGTH);
    PersonRecord p;
    ASSERT_FALSE(read_person(data01, 1, p));
    unpack_person(p);
    // The date field is one byte wider than the longest text here, so the expected value is read
    // from the text with blanks added up to six, just as it stands in the record.
    std::string six = text;
    six.resize(6, ' ');
    EXPECT_EQ(p.zip, number_text(text.substr(0, 5))) << "'" << text << "'";
    EXPECT_EQ(p.dates[0], number_text(six)) << "'" << text << "'";
    EXPECT_EQ(p.teams[0], number_text(text.substr(0, 2))) << "'" << text << "'";
  }
}

// Only a "D" in the status byte marks a deleted member, read from the record's
// bytes as from the record read and unpacked.
TEST(Person, StatusDMarksADeletedMember) {
  struct Case {
    std::string status;
    bool deleted;
  };
  kit::ScratchDir dir;
  for (const Case& c : {Case{"D", true}, Case{"", false}, Case{"d", false}, Case{"A", false}}) {
    const std::string r = kit::person_record(member(7, "SEVEN", c.status));
    EXPECT_EQ(deleted_member(r), c.deleted) << "'" << c.status << "'";
    kit::write_file("DATA01.DAT", {r});
    RandomFile data01 = open_file("DATA01.DAT", PERSON_LENGTH);
    PersonRecord p;
    ASSERT_FALSE(read_person(data01, 1, p));
    unpack_person(p);
    EXPECT_EQ(p.deleted(), c.deleted) << "'" << c.status << "'";
  }
  EXPECT_FALSE(deleted_member(std::string(STATUS_BYTE - 1, 'D')));  // too short to hold it
}

// An ID key is the number set right in five characters, the same form the index entry begins with,
// so that the two can be compared as text.
TEST(Index, KeysAndEntryCount) {
  EXPECT_EQ(id_key(7), "    7");
  EXPECT_EQ(id_key(123), "  123");
  EXPECT_EQ(id_key(99999), "99999");
  EXPECT_EQ(kit::index_record(123, 45), "  123    45  ");

  kit::ScratchDir dir;
  struct Case {
    std::string bytes;
    int16_t count;
  };
  // The count is stored as a single and comes back as the nearest whole number: 2.6 gives 3 and
  // 2.4 gives 2. A value too large for int16_t stops at 32767, and an empty control file counts as
  // 0.
  const Case cases[] = {
      {kit::control_record(2.6f), 3},
      {kit::control_record(0), 0},
      {kit::control_record(60), 60},
      {kit::control_record(2.4f), 2},
      {kit::control_record(1e30f), 32767},  // more than a 16-bit count holds
      {"", 0},                              // no record at all
  };
  for (const Case& c : cases) {
    kit::write_bytes("EODCTL.DAT", c.bytes);
    RandomFile eodctl = open_file("EODCTL.DAT", CONTROL_LENGTH);
    EXPECT_EQ(entry_count(eodctl), c.count) << c.bytes.size();
  }
}

// Checks the exact order of reads as well as the result. The result is the record number in the
// data file, not the position in the index, and 0 means not found.
TEST(FindId, ReadsAsTheHalvingSearchDoes) {
  kit::ScratchDir dir;
  kit::write_file("DATA01.IDX",
                  {kit::index_record(10, 4), kit::index_record(20, 5), kit::index_record(30, 6)});
  RandomFile idx = open_file("DATA01.IDX", INDEX_LENGTH);
  struct Case {
    int16_t count;
    int id;
    std::size_t record;
    std::vector<std::size_t> reads;
  };
  // Entry 1 is read first and then the last counted one; an ID below the first or above the last
  // ends there, as with 5 and 35. Otherwise the search halves: for 20 among three entries it goes
  // on at 3 / 2 = 1 and then 2. Entries may be read twice. With nine counted, reads 9 and 4 find
  // nothing and act as if above the key, so the search moves down to 2.
  const Case cases[] = {
      {3, 20, 5, {1, 3, 1, 2}},
      {3, 25, 0, {1, 3, 1, 2}},
      {3, 15, 0, {1, 3, 1, 2, 1}},
      {3, 5, 0, {1}},
      {3, 35, 0, {1, 3}},
      {3, 10, 4, {1}},
      {3, 30, 6, {1, 3}},
      {0, 20, 0, {}},
      {1, 10, 4, {1}},
      {1, 20, 0, {1, 1}},
      {1, 5, 0, {1}},
      {2, 20, 5, {1, 2}},
      {2, 30, 0, {1, 2}},
      // More entries counted than the index holds: the search still ends.
      {9, 20, 5, {1, 9, 4, 2}},
      {9, 99, 0, {1, 9, 4, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> reads;
    EXPECT_EQ(find_id(idx, c.count, id_key(static_cast<float>(c.id)), &reads), c.record)
        << c.count << " " << c.id;
    EXPECT_EQ(reads, c.reads) << c.count << " " << c.id;
  }
}

// The keys stand as 10, 90, 5, 50, 95, and none of the IDs looked for is among them. 6 and 7 lie
// below the first key, while the others lie between first and last and so go into the halving.
// There the comparisons can contradict each other, and the search must still come to an end and
// answer 0.
TEST(FindId, EndsOnAnIndexOutOfOrder) {
  kit::ScratchDir dir;
  kit::write_file("DATA01.IDX",
                  {kit::index_record(10, 1), kit::index_record(90, 2), kit::index_record(5, 3),
                   kit::index_record(50, 4), kit::index_record(95, 5)});
  RandomFile idx = open_file("DATA01.IDX", INDEX_LENGTH);
  for (int id : {6, 7, 20, 60, 91, 94})
    EXPECT_EQ(find_id(idx, 5, id_key(static_cast<float>(id))), 0u) << id;
}

TEST(ListedPerson, WalksTheIndexSkippingDeleted) {
  kit::ScratchDir dir;
  // The records stand in the order 30, 10, 20, so record numbers differ from ID order and a mix-up
  // of index position and record number shows. The third argument "D" marks a member as deleted.
  kit::write_file("DATA01.DAT",
                  {kit::person_record(member(30, "C", "D")), kit::person_record(member(10, "A")),
                   kit::person_record(member(20, "B", "D"))});
  // from is the index entry to start at, counted from 1. position is the entry that was found and
  // record is the data record it names; both are 0 when nothing is found.
  struct Case {
    std::string index;
    std::size_t from;
    bool found;
    std::size_t position, record;
  };
  const std::string i10 = kit::index_record(10, 2), i20 = kit::index_record(20, 3),
                    i30 = kit::index_record(30, 1);
  const Case cases[] = {
      {i10 + i20 + i30, 1, true, 1, 2},
      {i10 + i20 + i30, 2, false, 0, 0},          // the rest are deleted
      {i20 + i30, 1, false, 0, 0},                // all deleted
      {"", 1, false, 0, 0},                       // empty index
      {i20 + i10.substr(0, 12), 1, false, 0, 0},  // the incomplete last entry is not walked
      {i20 + i10 + i30, 1, true, 2, 2},
  };
  for (const Case& c : cases) {
    kit::write_bytes("DATA01.IDX", c.index);
    RandomFile idx = open_file("DATA01.IDX", INDEX_LENGTH);
    RandomFile data01 = open_file("DATA01.DAT", PERSON_LENGTH);
    Rig rig;
    ListedPerson listed;
    // "(returned)" must come back in every case here, also when no member is left: running out of
    // entries is a normal result and starts no other program.
    EXPECT_EQ(rig.run([&](framework::Console& con) {
      listed = next_listed_person(con, idx, data01, c.from);
    }),
              "(returned)");
    EXPECT_EQ(listed.found, c.found) << c.index.size() << " from " << c.from;
    EXPECT_EQ(listed.position, c.position);
    EXPECT_EQ(listed.record, c.record);
    // Only ID 10 is not deleted, so whichever entry the search started from, a found person can be
    // no other.
    if (c.found) {
      EXPECT_EQ(listed.person.id, 10);
    }
  }
}

// Unlike next_listed_person, which leaves for the menu at a missing record, the walk stops, keeps
// what it has given out and notes the damage in the console. ended_early is set for an entry that
// names a missing record, but not for a part entry at the end of the index, which is only noted.
TEST(IndexWalk, IdOrderWithoutDeletedEndingAtADamagedEntry) {
  kit::ScratchDir dir;
  kit::write_file("DATA01.DAT",
                  {kit::person_record(member(30, "C")), kit::person_record(member(10, "A")),
                   kit::person_record(member(20, "B", "D"))});
  struct Case {
    std::vector<std::string> index;
    std::vector<float> ids;
    bool ended_early;
    std::string noted;  // for the closing question
  };
  const Case cases[] = {
      {{kit::index_record(10, 2), kit::index_record(20, 3), kit::index_record(30, 1)},
       {10, 30},
       false,
       ""},
      {{}, {}, false, ""},
      // An entry naming record 9 of three ends the walk; the entry after it is not read.
      {{kit::index_record(10, 2), kit::index_record(15, 9), kit::index_record(30, 1)},
       {10},
       true,
       "LIST ENDED: DATA01.IDX ENTRY 2 PAST END OF DATA01.DAT"},
      // A part entry at the end is not read.
      {{kit::index_record(10, 2), "   30     1"},
       {10},
       false,
       "DATA01.IDX ENDS IN A PART RECORD, NOT READ"},
  };
  for (const Case& c : cases) {
    kit::write_file("DATA01.IDX", c.index);
    RandomFile idx = open_file("DATA01.IDX", INDEX_LENGTH);
    RandomFile data01 = open_file("DATA01.DAT", PERSON_LENGTH);
    // A new Rig for each case, so that con.damage starts without the note of the case before.
    Rig rig;
    IndexWalk walk(rig.con, idx, data01);
    PersonRecord person;
    std::vector<float> ids;
    while (walk.next(person)) ids.push_back(person.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(walk.ended_early, c.ended_early);
    EXPECT_EQ(rig.con.damage, c.noted);
    // Once the walk has ended, a further call must give false again and not go on to the entry
    // behind the damaged one.
    EXPECT_FALSE(walk.next(person));
  }
}

// The walk of the extractions: record order, deleted members passed over or kept
// with their record numbers, and a part record at the end noted, not read.
TEST(RecordWalk, RecordOrderWithDeletedPassedOverOrKept) {
  kit::ScratchDir dir;
  const std::string c = kit::person_record(member(30, "C")),
                    a = kit::person_record(member(10, "A")),
                    gone = kit::person_record(member(20, "B", "D"));
  using Deleted = RecordWalk::Deleted;
  struct Case {
    std::string data01;
    Deleted deleted;
    std::vector<std::pair<std::size_t, float>> walked;  // record number and ID
    std::string noted;
  };
  const Case cases[] = {
      {c + gone + a, Deleted::PASSED_OVER, {{1, 30}, {3, 10}}, ""},
      {c + gone + a, Deleted::KEPT, {{1, 30}, {2, 20}, {3, 10}}, ""},
      {gone + gone, Deleted::PASSED_OVER, {}, ""},
      {"", Deleted::KEPT, {}, ""},
      {c + a.substr(0, 100),
       Deleted::PASSED_OVER,
       {{1, 30}},
       "DATA01.DAT ENDS IN A PART RECORD, NOT READ"},
  };
  for (const Case& t : cases) {
    kit::write_bytes("DATA01.DAT", t.data01);
    RandomFile data01 = open_file("DATA01.DAT", PERSON_LENGTH);
    Rig rig;
    RecordWalk walk(rig.con, data01, t.deleted);
    PersonRecord person;
    std::vector<std::pair<std::size_t, float>> walked;
    while (walk.next(person)) walked.emplace_back(walk.record, person.id);
    EXPECT_EQ(walked, t.walked) << t.data01.size();
    EXPECT_EQ(rig.con.damage, t.noted);
    EXPECT_FALSE(walk.next(person));
  }
}

// Both parts start at entry 2, which names record 7 of a data file holding a single record. The
// first part looks at the message, the second at what follows the key.
TEST(ListedPerson, MissingRecordIsReadOnceAndLeaves) {
  kit::ScratchDir dir;
  kit::write_file("DATA01.DAT", {kit::person_record(member(10, "A"))});
  kit::write_file("DATA01.IDX", {kit::index_record(10, 1), kit::index_record(20, 7)});
  RandomFile idx = open_file("DATA01.IDX", INDEX_LENGTH);
  RandomFile data01 = open_file("DATA01.DAT", PERSON_LENGTH);
  {
    Rig rig;  // the message stands until a key is pressed
    // With no key typed, the scripted keyboard throws at the wait. That stops the program with its
    // message still on the screen, where row 24 can be read.
    EXPECT_THROW(next_listed_person(rig.con, idx, data01, 2), platform::KeysExhausted);
    EXPECT_EQ(rig.screen.row(24).substr(0, 50),
              "RECORD 7 OF DATA01.DAT IS MISSING - PRESS ANY KEY ");
  }
  Rig rig;
  // Exactly one key is given. A second message for the same record would need another key and end
  // in KeysExhausted instead of HRMENU.
  rig.type(" ");
  EXPECT_EQ(rig.run([&](framework::Console& con) { next_listed_person(con, idx, data01, 2); }),
            "HRMENU");
  EXPECT_EQ(rig.keys.left(), 0u);
}

TEST(LookupId, DeletedAndUnknownAreInvalid) {
  kit::ScratchDir dir;
  kit::Department d;
  // The members are in data file order, not ID order: 7, 12 and 3 become records 1, 2 and 3. The
  // count of 3 includes the deleted member, who keeps an index entry.
  d.members = {member(7, "SEVEN"), member(12, "TWELVE", "D"), member(3, "THREE")};
  kit::write_department(".", d);
  RandomFile idx = open_file("DATA01.IDX", INDEX_LENGTH);
  RandomFile data01 = open_file("DATA01.DAT", PERSON_LENGTH);
  RandomFile eodctl = open_file("EODCTL.DAT", CONTROL_LENGTH);
  int16_t count = entry_count(eodctl);
  EXPECT_EQ(count, 3);
  Rig rig;
  PersonRecord p;
  EXPECT_EQ(lookup_id(rig.con, idx, count, data01, 7, p), 1u);
  EXPECT_EQ(p.name.substr(0, 5), "SEVEN");
  EXPECT_EQ(lookup_id(rig.con, idx, count, data01, 3, p), 3u);
  // ID 12 is in the index, but its record has status "D", so the answer is 0, the same as for ID
  // 8, which has no entry at all.
  EXPECT_EQ(lookup_id(rig.con, idx, count, data01, 12, p), 0u);
  EXPECT_EQ(lookup_id(rig.con, idx, count, data01, 8, p), 0u);
  // The count limits the search, not the size of the index: with 0 entries counted, ID 7 is not
  // found although its entry is there.
  EXPECT_EQ(lookup_id(rig.con, idx, 0, data01, 7, p), 0u);
}

// A record is 7 characters of ID and code and then 168 values of three digits, 14 for each of 12
// month slots. Value k ends at byte 7 + 3k, so value 42 ends at 133. A member has 12 records, four
// to a level, with categories 15 to 28 starting over at position 1 in the second of a level's
// four.
TEST(Activity, ValuesSlotsAndEnd) {
  kit::ScratchDir dir;
  kit::Activity a;
  a.set(1, 1, 1, 25);    // July, category 1: value 1
  a.set(1, 14, 3, 999);  // September, category 14: value 42, ends at byte 133
  a.set(1, 15, 4, 7);    // October, category 15: second record, value 43
  a.set(2, 15, 7, 120);  // January, level II, category 15
  a.set(3, 28, 12, -1);  // blanks
  std::vector<std::string> group = kit::activity_records(42, a);
  ASSERT_EQ(group.size(), 12u);
  EXPECT_EQ(group[0].substr(0, 10), "   4201025");
  EXPECT_EQ(group[0].substr(130, 3), "999");
  EXPECT_EQ(group[9].substr(508, 3), "   ");
  kit::write_file("DATA02.DAT", group);

  RandomFile data02 = open_file("DATA02.DAT", ACTIVITY_LENGTH);
  ActivityRecord rec;
  ASSERT_FALSE(read_activity(data02, 1, rec));
  EXPECT_EQ(rec.id, 42);
  EXPECT_EQ(rec.code, 1);
  // The cuts fall between values: 7 + 42 * 3 = 133, then 44 * 3 = 132 twice, then 38 * 3 = 114,
  // and 42 + 44 + 44 + 38 = 168.
  EXPECT_EQ(rec.pieces[0].size(), 133u);
  EXPECT_EQ(rec.pieces[1].size(), 132u);
  EXPECT_EQ(rec.pieces[2].size(), 132u);
  EXPECT_EQ(rec.pieces[3].size(), 114u);
  // value_number counts from 1 and the array from 0, hence the - 1. The values stay in tenths as
  // stored: 25 stands for 2.5 hours.
  EXPECT_EQ(rec.values[value_number(month_slot(7), 1) - 1], 25);
  EXPECT_EQ(rec.values[value_number(month_slot(9), 14) - 1], 999);
  EXPECT_EQ(value_number(month_slot(9), 14), 42);
  EXPECT_EQ(rec.pieces[0].substr(130), "999");

  ASSERT_FALSE(read_activity(data02, level_record(group_start(1), 1, 15), rec));
  // October is slot 4, and category 15 is position 1 of its record, so the value number is 3 * 14
  // + 1 = 43, at index 42. It is also the first value of the second piece.
  EXPECT_EQ(rec.values[42], 7);
  EXPECT_EQ(rec.pieces[1].substr(0, 3), "007");
  ASSERT_FALSE(read_activity(data02, level_record(1, 2, 15), rec));
  EXPECT_EQ(rec.values[value_number(month_slot(1), 1) - 1], 120);
  ASSERT_FALSE(read_activity(data02, 10, rec));
  // The last value was written as blanks and reads as 0.
  EXPECT_EQ(rec.values[167], 0);

  ASSERT_FALSE(read_activity(data02, 12, rec));
  EXPECT_TRUE(read_activity(data02, 13, rec));
  EXPECT_EQ(rec.code, 12);  // left as it was

  struct Slot {
    int month, slot;
  };
  // The year runs from July to June, so July is slot 1, December 6, January 7 and June 12.
  for (Slot s : {Slot{7, 1}, Slot{12, 6}, Slot{1, 7}, Slot{6, 12}})
    EXPECT_EQ(month_slot(s.month), s.slot) << s.month;
  // Group 3 starts at record 2 * 12 + 1 = 25. Level 2 adds 4 and a category above 14 adds 1, which
  // gives 30.
  EXPECT_EQ(level_record(group_start(3), 2, 15), 30u);
}

// A value's dollars are its tenths priced and rounded half up to the cent, each
// value on its own; the hours of a cell are priced as hours.
TEST(Activity, ValueDollarsRoundHalfUpToTheCent) {
  struct Case {
    float rate, tenths, dollars;
  };
  for (Case c : {Case{12.50f, 3, 3.75f}, Case{10.33f, 15, 15.50f}, Case{12.25f, 1, 1.23f},
                 Case{0.05f, 1, 0.01f}, Case{0.04f, 1, 0.0f}, Case{7.77f, 0, 0.0f},
                 Case{50.0f, 999, 4995.0f}})
    EXPECT_EQ(value_dollars(c.rate, c.tenths), c.dollars) << c.rate << " x " << c.tenths;
}

// Each of the six records a group carries levels in holds the level and the
// fourteen categories it is named for, as the kit writes a member's group.
TEST(Activity, LevelRecordsHoldTheirLevels) {
  kit::Activity a;
  for (int level = 1; level <= 3; ++level)
    for (int category : {1, 14, 15, 28}) a.set(level, category, 1, 100 * level + category);
  const std::vector<std::string> group = kit::activity_records(42, a);
  std::vector<std::size_t> offsets;
  for (const LevelRecord& l : LEVEL_RECORDS) {
    offsets.push_back(l.offset);
    const std::string_view rec = group[l.offset];
    const int first = l.first_category, last = first + 13;
    EXPECT_EQ(value_hours(rec.data() + 7 + 3 * (category_position(first) - 1)) * 10,
              100 * l.level + first);
    EXPECT_EQ(value_hours(rec.data() + 7 + 3 * (category_position(last) - 1)) * 10,
              100 * l.level + last);
    EXPECT_EQ(level_record(1, l.level, first), 1 + l.offset);
  }
  EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 4, 5, 8, 9}));
}

// The year of a record read four values at a time and its plain twin give the
// same hours; the fast one refuses any record with a field other than three
// digits, wherever the field stands and however the record is aligned. Reading a
// month fills its slot only.
TEST(Activity, SlotHoursFastAndPlainAgree) {
  // Besides blanks, signs and points, these have the characters next to the digits and bytes such
  // as 0xb0, which is "0" with the top bit set and would pass a check that looks only at the lower
  // bits.
  const std::string fields[] = {"000", "999",  "025",          "   ",          " 25",      "25 ",
                                "-01", "+01",  "-0 ",          "0.5",          "/00",      ":00",
                                "00:", "0\t0", "\x80\x30\x30", "\xff\xff\xff", "0\xb0\x39"};
  // Chosen at the edges: the first and last values of the record, both sides of the cut after
  // value 42, and the ends of groups of four.
  const int places[] = {0, 1, 3, 41, 42, 83, 166, 167};  // value k - 1
  // Six records of 168 values make 1008, enough for all the numbers from 000 to 999; the last few
  // wrap round to 000 again.
  for (int first = 0; first < 1000; first += 168) {
    // Digits of every tenths 0..999 over the records of the loop.
    std::string rec = "   42 1";
    for (int k = 0; k < VALUES_PER_RECORD; ++k) {
      // Adding 1000 and dropping the first digit keeps the leading zeros: 25 becomes "1025" and
      // then "025".
      const std::string digits = std::to_string(1000 + (first + k) % 1000);
      rec += digits.substr(1);
    }
    rec += "    ";
    ASSERT_EQ(rec.size(), ACTIVITY_LENGTH);
    for (const std::string& field : fields) {
      for (int place : places) {
        std::string odd = rec;
        odd.replace(7 + 3 * place, 3, field);
        const bool digits = digit_tenths(field.data()) >= 0;
        for (std::size_t align = 0; align < 16; ++align) {
          // Exactly as long as the record: a read past its end is an error here.
          std::vector<char> bytes(align + ACTIVITY_LENGTH);
          std::memcpy(bytes.data() + align, odd.data(), odd.size());
          const std::string_view at(bytes.data() + align, ACTIVITY_LENGTH);
          RecordHours plain{}, fast{};
          slot_hours_plain(at, 1, 12, plain);
          slot_hours(at, 1, 12, fast);
          EXPECT_EQ(fast, plain) << "'" << field << "' at " << place;
          EXPECT_EQ(plain[place], value_hours(field.data())) << "'" << field << "'";
#if defined(__x86_64__) || defined(__i386__)
          // Asked at run time, since a processor without SSSE3 could not run the next call. The
          // checks above have already been made by then.
          if (!__builtin_cpu_supports("ssse3")) continue;
          RecordHours ssse3{};
          // Must accept the record exactly when the field is three digits. After a refusal the
          // contents of ssse3 are not looked at, because the caller then has to use the plain way.
          ASSERT_EQ(all_hours_ssse3(at, ssse3), digits) << "'" << field << "' at " << place;
          if (digits) {
            EXPECT_EQ(ssse3, plain) << "'" << field << "' at " << place;
          }
#endif
        }
      }
    }
  }

  std::string rec(ACTIVITY_LENGTH, '9');
  RecordHours hours;
  // -1 cannot come from this record, whose every field reads as 99.9, so any slot written by
  // mistake shows. Slot 3 covers values 2 * 14 + 1 = 29 to 42, which are indexes 28 to 41.
  hours.fill(-1.0f);
  slot_hours(rec, 3, 3, hours);  // September: values 29-42
  for (int k = 0; k < VALUES_PER_RECORD; ++k)
    EXPECT_EQ(hours[k], k >= 28 && k < 42 ? 99.9f : -1.0f) << k;
}

// The read-ahead of the next group and its plain twin are hints only: over the
// groups of a file, one that ends inside its level records, one past the end and
// every month range, neither reads a byte, so a file cut under its mapping is not
// found cut until a record of it is read.
TEST(Activity, ReadAheadAndItsPlainTwinReadNothing) {
  kit::ScratchDir dir;
  std::vector<std::string> records;
  for (int id : {1, 2, 3}) {
    const std::vector<std::string> group = kit::activity_records(id, kit::Activity{});
    records.insert(records.end(), group.begin(), group.end());
  }
  records.resize(records.size() - 5);  // the third group ends after its fifth level record
  for (auto read_ahead : {read_ahead_group, read_ahead_group_plain}) {
    kit::write_file("DATA02.DAT", records);
    RandomFile data02 = open_file("DATA02.DAT", ACTIVITY_LENGTH);
    std::filesystem::resize_file("DATA02.DAT", 0);
    for (std::size_t group : {1, 13, 25, 37})
      for (auto [first, last] : {std::pair{1, 12}, {3, 3}, {12, 12}})
        read_ahead(data02, group, first, last);
    EXPECT_FALSE(data02.faulted());
    EXPECT_EQ(data02.record(13), std::string(ACTIVITY_LENGTH, '\0'));  // the walk's read
    EXPECT_TRUE(data02.faulted());
  }
}

// A level line's seven cells over its months, passing over the months of no hours,
// and its plain twin give the same sums to the bit: with and without rates, at
// rates that are not finite (a month of no hours is then no longer nothing), for
// a month or the year, at either half of a record.
TEST(Activity, MonthCellsFastAndPlainAgree) {
  const std::string fields[] = {"000", "001", "999", "   ", " 25", "-01", "0.5", "\xff\xff\xff"};
  const float rate_cases[] = {0.0f,
                              10.33f,
                              -7.5f,
                              1e30f,
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
  // Compares bytes, because NaN is not equal to itself and 0 equals -0; with == a matching NaN
  // would fail and a differing sign of zero would pass.
  auto same_bits = [](const std::array<float, 7>& a, const std::array<float, 7>& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
  };
  for (const std::string& field : fields) {
    for (int month_with_field : {1, 6, 12}) {
      // A record of no hours but field in each cell of one month, and "025" in the
      // first cell of the month before it.
      std::string rec = "   42 1" + std::string(3 * VALUES_PER_RECORD, '0') + "    ";
      // Positions 1 and 8 begin the two halves of a month's 14 values, so the two rounds fill all
      // of them with field.
      for (int position : {1, 8})
        for (int i = 0; i < 7; ++i)
          rec.replace(7 + 3 * (value_number(month_with_field, position) - 1 + i), 3, field);
      if (month_with_field > 1)
        rec.replace(7 + 3 * (value_number(month_with_field - 1, 1) - 1), 3, "025");
      for (float rate : rate_cases) {
        std::array<float, 12> rates;
        rates.fill(12.5f);
        rates[static_cast<std::size_t>(month_with_field - 1)] = rate;
        for (int position : {1, 8}) {
          // The whole year, the month with the field alone, and the first slot alone, which for
          // month 6 or 12 holds only zeros.
          for (auto [first, last] :
               {std::pair{1, 12}, std::pair{month_with_field, month_with_field}, std::pair{1, 1}}) {
            const float* const with_and_without[] = {nullptr, rates.data()};
            for (const float* r : with_and_without) {
              SevenCells fast, plain;
              add_month_cells(rec, position, first, last, r, fast);
              add_month_cells_plain(rec, position, first, last, r, plain);
              EXPECT_TRUE(same_bits(fast.hours, plain.hours) &&
                          same_bits(fast.amounts, plain.amounts))
                  << "'" << field << "' in month " << month_with_field << ", rate " << rate
                  << ", slots " << first << "-" << last << (r ? " with rates" : "");
            }
          }
        }
      }
    }
  }
  // A month of no hours at an infinite rate prices every cell at NaN.
  std::string none = "   42 1" + std::string(3 * VALUES_PER_RECORD, '0') + "    ";
  std::array<float, 12> rates{};
  // Zero times infinity is NaN, and a NaN stays in the sum whatever is added later. A month
  // without hours may therefore be passed over only when its rate is finite. The hours are summed
  // apart from the amounts and stay 0.
  rates[2] = std::numeric_limits<float>::infinity();
  SevenCells sums;
  add_month_cells(none, 1, 1, 12, rates.data(), sums);
  EXPECT_TRUE(std::isnan(sums.amounts[0]));
  EXPECT_EQ(sums.hours[0], 0.0f);
}

TEST(Params, CodesCaptionsAndRates) {
  kit::ScratchDir dir;
  kit::Params params;
  params.captions[0] = "PHYSICAL";
  params.captions[7] = "LAST";
  for (int c = 0; c < 28; ++c) params.categories[c] = "C" + std::to_string(c + 1);
  params.categories[4] = "";
  params.mcs1 = "SCB", params.mcs2 = "LAD";
  kit::write_bytes("DATA00.DAT", kit::params_record(params));
  kit::Rates rates;
  rates.rates[6] = "10.25";
  rates.rates[11] = "9.5";
  rates.time_lost = "2 DAYS 1985";
  std::string r = kit::rates_record(5, rates);
  // The rate is set right in seven characters. Offset 47 is 5 + 6 * 7, which leaves five
  // characters before the first rate.
  EXPECT_EQ(r.substr(47, 7), "  10.25");
  kit::write_file("DATA05.DAT", {r});

  RandomFile data00 = open_file("DATA00.DAT", PARAMS_LENGTH);
  RandomFile data05 = open_file("DATA05.DAT", RATES_LENGTH);
  Rig rig;
  ParamsRecord p;
  read_needed_params(rig.con, data00, p);
  EXPECT_EQ(p.text.size(), 186u);
  EXPECT_EQ(p.captions[0], "PHYSICAL");
  EXPECT_EQ(p.captions[7], "LAST    ");
  EXPECT_EQ(p.categories[0], "C1  ");
  EXPECT_EQ(p.categories[4], "    ");
  EXPECT_EQ(p.categories[27], "C28 ");
  EXPECT_EQ(p.mcs1 + p.mcs2, "SCBLAD");
  RatesRecord rr;
  read_needed_rates(rig.con, data05, 1, rr);
  EXPECT_EQ(rr.rates[6], 10.25f);
  EXPECT_EQ(rr.rates[11], 9.5f);
  // Rates that were not given are blank in the record and read as 0.
  EXPECT_EQ(rr.rates[0], 0.0f);
  EXPECT_EQ(rr.time_lost, "2 DAYS 1985          ");

  // Record 2 does not exist, so the read shows its message, takes this key and leaves for the
  // menu. rr keeps the rates of record 1, as the last check shows.
  rig.type(" ");
  EXPECT_EQ(rig.run([&](framework::Console& con) { read_needed_rates(con, data05, 2, rr); }),
            "HRMENU");
  EXPECT_EQ(rr.rates[6], 10.25f);
}

// The line holds three quoted parts. dashed joins them with two dashes even when some are empty,
// so an empty line gives "--" and a missing day gives "12--99".
TEST(ReportDate, ReadOnceAndDeleted) {
  struct Case {
    const char* line;
    const char* dashed;
  };
  const Case cases[] = {
      {"\"03\",\"15\",\"85\"\r\n", "03-15-85"},
      {"\"\",\"\",\"\"\r\n", "--"},
      {"\"12\",\"\",\"99\"", "12--99"},
      {"", "--"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_report_date(c.line).dashed(), c.dashed) << c.line;

  kit::ScratchDir dir;
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  // The first read takes the date and removes the file, so a date serves one program start only.
  // The second read finds no file and gives three empty parts, which is not an error.
  ReportDate d = read_report_date();
  EXPECT_EQ(d.month + d.day + d.year, "031585");
  EXPECT_FALSE(dir.exists("HDRREC.DAT"));
  d = read_report_date();  // started by hand: no date
  EXPECT_EQ(d.month + d.day + d.year, "");
}
