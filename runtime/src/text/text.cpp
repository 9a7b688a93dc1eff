// Reading the programs' texts: UTF-8 where valid, Windows-1252 for the other bytes.
#include "text/text.hpp"

#include <cstdint>

namespace sk::text {

namespace {

// 0x80-0x9F hold typographic characters; the five unassigned bytes stay the control characters
// of the same value, as Windows itself converts them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t cp1252_char(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

// The length of the valid UTF-8 sequence of two or more bytes at the start of `s`, with its
// character; 0 when there is none (overlong forms, surrogates and values past U+10FFFF count as
// invalid, as the standard says).
std::size_t utf8_sequence(std::string_view s, char32_t* out) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t n = 0;
  char32_t cp = 0, min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return n;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The Windows-1252 byte of a character, or nothing.
bool cp1252_byte(char32_t cp, char* out) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    *out = static_cast<char>(cp);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == cp) {
      *out = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string to_utf8(std::string_view t) {
  std::string out;
  out.reserve(t.size() * 2);
  for (std::size_t i = 0; i < t.size();) {
    char32_t cp = 0;
    if (const std::size_t n = utf8_sequence(t.substr(i), &cp); n != 0) {
      out.append(t.substr(i, n));
      i += n;
      continue;
    }
    append_utf8(out, cp1252_char(static_cast<unsigned char>(t[i])));
    ++i;
  }
  return out;
}

std::string to_cp1252(std::string_view t, char unknown) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    char32_t cp = 0;
    if (const std::size_t n = utf8_sequence(t.substr(i), &cp); n != 0) {
      char byte = unknown;
      cp1252_byte(cp, &byte);
      out += byte;
      i += n;
      continue;
    }
    out += t[i++];
  }
  return out;
}

std::string for_terminal(std::string_view t, bool line_breaks) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    const auto b = static_cast<unsigned char>(t[i]);
    if (b == '\n' || (b == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) {
      out += line_breaks ? '\n' : ' ';
      i += b == '\r' ? 2 : 1;
      continue;
    }
    if (b >= 0x80) {
      char32_t cp = 0;
      if (const std::size_t n = utf8_sequence(t.substr(i), &cp); n != 0) {
        if (cp < 0xA0) {
          out += "\\u00";
          out += kHex[cp >> 4];
          out += kHex[cp & 0xF];
        } else {
          out.append(t.substr(i, n));
        }
        i += n;
        continue;
      }
    }
    if (b < 0x20 && b != '\t') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else if (b >= 0x7F) {
      // DEL, and a byte that is no UTF-8 (one that a terminal of 8-bit characters would obey).
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += static_cast<char>(b);
    }
    ++i;
  }
  return out;
}

std::size_t characters(std::string_view t) {
  std::size_t count = 0;
  for (const char c : t) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::string cut(std::string_view t, std::size_t most) {
  static constexpr std::string_view kEllipsis = "\u2026";
  if (characters(t) <= most) return std::string(t);
  // The first most - 1 characters, and the ellipsis as the last.
  std::size_t kept = 0;
  std::size_t end = 0;
  for (; end < t.size(); ++end) {
    if ((static_cast<unsigned char>(t[end]) & 0xC0) != 0x80 && kept++ == most - 1) break;
  }
  std::string out(t.substr(0, end));
  out.append(kEllipsis);
  return out;
}

}  // namespace sk::text
