// The radix sort of SORTER and its plain twin, and the large buffers it works in.
#include "outside/sort.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace programs {

// bench/sorter.sh on a million records of 40 bytes, SORTER alone, PLAIN -> LARGE:
// 253.6 -> 195.4 ms.
template <typename T>
LargeBuffer<T>::LargeBuffer(std::size_t n, Pages pages)
    : bytes_(std::max<std::size_t>(n, 1) * sizeof(T)) {
  if (pages == Pages::PLAIN) {
    data_ = static_cast<T*>(::operator new(bytes_));
    return;
  }
  void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, bytes_, MADV_HUGEPAGE);  // a hint: without it the buffer still works
  data_ = static_cast<T*>(p);
  mapped_ = true;
}

template <typename T>
LargeBuffer<T>::~LargeBuffer() {
  if (mapped_)
    munmap(data_, bytes_);
  else
    ::operator delete(data_);
}

namespace {

// The eight bytes of a record from byte at, as a number that orders like the
// bytes; bytes past the end of the record count as 0 in every record alike.
uint64_t key_at(const unsigned char* record, std::size_t length, std::size_t at) {
  if (at + 8 <= length) {
    uint64_t key;
    std::memcpy(&key, record + at, 8);
    return __builtin_bswap64(key);
  }
  uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) key = (key << 8) | (at + i < length ? record[at + i] : 0u);
  return key;
}

// A record as it is sorted: its first twelve bytes as numbers that order like
// them, and its place in the file.
struct SortItem {
  uint64_t head;   // bytes 1-8
  uint32_t next;   // bytes 9-12
  uint32_t index;  // the record's place in the file
};
constexpr int KEY_BYTES = 12;

// Byte b (0 = the first) of the key bytes of an item.
inline unsigned key_byte(const SortItem& item, int b) {
  return b < 8 ? static_cast<unsigned>(item.head >> (8 * (7 - b))) & 0xffu
               : (item.next >> (8 * (11 - b))) & 0xffu;
}

constexpr std::size_t FEW = 32;  // a range this short is sorted by comparing

struct Sorting {
  const unsigned char* base;
  std::size_t length;
  SortItem* items;  // where the order ends up
  SortItem* spare;  // as many places again, for the distributions

  // Whether record x comes before y: the key bytes, the rest of the record, and
  // then the place in the file, so equal records keep their order.
  bool before(const SortItem& x, const SortItem& y) const {
    if (x.head != y.head) return x.head < y.head;
    if (x.next != y.next) return x.next < y.next;
    if (length > KEY_BYTES) {
      int c = std::memcmp(base + std::size_t{x.index} * length + KEY_BYTES,
                          base + std::size_t{y.index} * length + KEY_BYTES, length - KEY_BYTES);
      if (c != 0) return c < 0;
    }
    return x.index < y.index;
  }

  // Orders the places lo to hi, whose items agree in their key bytes before byte
  // b and are held in from (items or spare), by a stable distribution on byte b
  // into the other array and then each group on the next byte.
  void sort(SortItem* from, std::size_t lo, std::size_t hi, int b) {
    SortItem* to = from == items ? spare : items;
    std::array<std::size_t, 257> at;
    for (;; ++b) {
      std::size_t n = hi - lo;
      if (n <= FEW || b == KEY_BYTES) {
        SortItem* first = from + lo;
        if (n <= FEW) {
          for (std::size_t i = 1; i < n; ++i) {  // a few: put each in its place
            SortItem item = first[i];
            std::size_t j = i;
            for (; j > 0 && before(item, first[j - 1]); --j) first[j] = first[j - 1];
            first[j] = item;
          }
        } else {  // agreeing in all key bytes, and still in file order
          std::stable_sort(first, first + n,
                           [this](const SortItem& x, const SortItem& y) { return before(x, y); });
        }
        if (from != items) std::memcpy(items + lo, first, n * sizeof(SortItem));
        return;
      }
      at.fill(0);
      for (std::size_t i = lo; i < hi; ++i) ++at[key_byte(from[i], b) + 1];
      if (at[key_byte(from[lo], b) + 1] != n) break;  // one value: nothing to distribute
    }
    at[0] = lo;
    for (int v = 0; v < 256; ++v) at[v + 1] += at[v];
    std::array<std::size_t, 257> start = at;
    for (std::size_t i = lo; i < hi; ++i) to[at[key_byte(from[i], b)]++] = from[i];
    for (int v = 0; v < 256; ++v) {
      std::size_t first = start[v], last = start[v + 1];
      if (last - first == 1 && to != items) items[first] = to[first];
      if (last - first > 1) sort(to, first, last, b + 1);
    }
  }
};

// The items of the records in bytes, in file order.
void fill_items(SortItem* items, const unsigned char* base, std::size_t count, std::size_t length) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* r = base + i * length;
    items[i] = {key_at(r, length, 0), static_cast<uint32_t>(key_at(r, length, 8) >> 32),
                static_cast<uint32_t>(i)};
  }
}

std::vector<uint32_t> places_of(const SortItem* items, std::size_t count) {
  std::vector<uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = items[i].index;
  return order;
}

}  // namespace

// bench/sorter.sh on a million records of 40 bytes, SORTER on plain buffers,
// the plain twin -> this: 298 -> 232 ms.
std::vector<uint32_t> sort_order(std::string_view bytes, std::size_t length) {
  if (length == 0) return {};
  const std::size_t count = bytes.size() / length;
  const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
  LargeBuffer<SortItem> items(count), spare(count);
  fill_items(items.data(), base, count, length);
  Sorting sorting{base, length, items.data(), spare.data()};
  sorting.sort(items.data(), 0, count, 0);
  return places_of(items.data(), count);
}

std::vector<uint32_t> sort_order_plain(std::string_view bytes, std::size_t length) {
  if (length == 0) return {};
  const std::size_t count = bytes.size() / length;
  const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
  LargeBuffer<SortItem> items(count, LargeBuffer<SortItem>::Pages::PLAIN);
  fill_items(items.data(), base, count, length);
  const Sorting sorting{base, length, items.data(), nullptr};
  std::stable_sort(items.data(), items.data() + count,
                   [&](const SortItem& x, const SortItem& y) { return sorting.before(x, y); });
  return places_of(items.data(), count);
}

std::string sorted_records(std::string_view bytes, std::size_t length) {
  std::string out;
  out.reserve(bytes.size() - (length ? bytes.size() % length : bytes.size()));
  for (uint32_t index : sort_order(bytes, length))
    out.append(bytes.substr(std::size_t{index} * length, length));
  return out;
}

template class LargeBuffer<char>;

}  // namespace programs
