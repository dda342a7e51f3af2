// lessonc's UTF-8 to CP866 conversion on any bytes, against a reference written
// from the table of well-formed UTF-8 (shortest forms, no surrogates, nothing
// above U+10FFFF), and back: what converts gives the same UTF-8 again.
#include <string>
#include <string_view>

#include "fuzz/fuzz_machine.h"
#include "platform/cp866.h"

namespace {

// Length of the well-formed sequence at the start of `s`, or 0 (Unicode's
// table of well-formed byte sequences, row by row).
int ReferenceLength(std::string_view s) {
  auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : -1; };
  auto in = [](int b, int lo, int hi) { return b >= lo && b <= hi; };
  const int b0 = at(0), b1 = at(1), b2 = at(2), b3 = at(3);
  if (in(b0, 0x00, 0x7F)) return 1;
  if (in(b0, 0xC2, 0xDF)) return in(b1, 0x80, 0xBF) ? 2 : 0;
  if (b0 == 0xE0) return in(b1, 0xA0, 0xBF) && in(b2, 0x80, 0xBF) ? 3 : 0;
  if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF))
    return in(b1, 0x80, 0xBF) && in(b2, 0x80, 0xBF) ? 3 : 0;
  if (b0 == 0xED) return in(b1, 0x80, 0x9F) && in(b2, 0x80, 0xBF) ? 3 : 0;
  if (b0 == 0xF0) return in(b1, 0x90, 0xBF) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
  if (in(b0, 0xF1, 0xF3))
    return in(b1, 0x80, 0xBF) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
  if (b0 == 0xF4) return in(b1, 0x80, 0x8F) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  for (size_t i = 0; i < in.size();) {
    char32_t u = 0;
    const int n = platform::DecodeUtf8Char(in.substr(i), u);
    fuzzing::FuzzCheck(n == ReferenceLength(in.substr(i)),
                       "DecodeUtf8Char disagrees with the table");
    i += n == 0 ? 1 : static_cast<size_t>(n);
  }
  std::string cp866;
  size_t bad = 0;
  if (platform::Utf8ToCp866(in, cp866, &bad)) {
    fuzzing::FuzzCheck(platform::Cp866ToUtf8(cp866) == in,
                       "CP866 does not give the same UTF-8 back");
  } else {
    fuzzing::FuzzCheck(bad < in.size(), "the bad byte lies outside the input");
    std::string head;
    fuzzing::FuzzCheck(platform::Utf8ToCp866(in.substr(0, bad), head) && head == cp866,
                       "what came before the bad byte does not convert alone");
  }
  // Every CP866 byte string converts to UTF-8 and back.
  std::string back;
  fuzzing::FuzzCheck(platform::Utf8ToCp866(platform::Cp866ToUtf8(in), back) && back == in,
                     "a CP866 text does not survive UTF-8");
  return 0;
}
