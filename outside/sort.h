// SORTER's sort: the order of fixed-length records by their bytes, a radix
// distribution on the first twelve bytes and a comparison of the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace programs {

// Room for n values of a plain type, not filled in. LARGE asks for pages of the
// largest size the system offers: sorting a large file touches every page once,
// and fewer pages cost fewer faults. PLAIN is its plain twin, operator new.
template <typename T>
class LargeBuffer {
 public:
  enum class Pages { LARGE, PLAIN };
  explicit LargeBuffer(std::size_t n, Pages pages = Pages::LARGE);
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;
  ~LargeBuffer();
  T* data() { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }

 private:
  T* data_ = nullptr;
  std::size_t bytes_ = 0;
  bool mapped_ = false;
};

// The records of bytes, each length bytes long, in ascending byte order; equal
// records keep their order. A piece shorter than length at the end is left out.
std::string sorted_records(std::string_view bytes, std::size_t length);
// The same order as the places of the records in bytes (from 0): a radix
// distribution on the first twelve bytes, then a comparison of the rest.
std::vector<uint32_t> sort_order(std::string_view bytes, std::size_t length);
// Its plain twin: std::stable_sort of the same records by the same comparison,
// in plain buffers.
std::vector<uint32_t> sort_order_plain(std::string_view bytes, std::size_t length);

}  // namespace programs
