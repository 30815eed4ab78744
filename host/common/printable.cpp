#include "host/common/printable.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t DEL = 0x7F;

// Length of the valid UTF-8 sequence at p (at most `left` bytes), 0 when
// there is none. Overlong forms, surrogates and code points past U+10FFFF are
// not valid.
size_t utf8_sequence_length(const uint8_t* p, size_t left) {
  const uint8_t b = p[0];
  size_t n;
  uint32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  // U+0080 to U+009F are the C1 controls, which terminals obey too.
  if (cp >= 0x80 && cp <= 0x9F) return 0;
  return n;
}

void append_escaped(std::string* out, uint8_t b) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", b);
  out->append(hex);
}

}  // namespace

std::string printable(const char* name, size_t length) {
  std::string out;
  out.reserve(length);
  const auto* p = reinterpret_cast<const uint8_t*>(name);
  size_t i = 0;
  while (i < length) {
    const uint8_t b = p[i];
    if (b < 0x80) {
      if (b < 0x20 || b == DEL) append_escaped(&out, b);
      else out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const size_t n = utf8_sequence_length(p + i, length - i);
    if (n == 0) {
      append_escaped(&out, b);
      ++i;
    } else {
      out.append(name + i, n);
      i += n;
    }
  }
  return out;
}

std::string printable(const char* name) { return name ? printable(name, std::strlen(name)) : std::string(); }
