// Code page 866. Texts of the system are CP866 byte strings; source files stay
// readable by writing them in UTF-8 and converting them at compile time:
//   using namespace platform::literals;  std::string_view s = "Молодец"_866;
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unicode code point of each CP866 byte, as text (0x00-0x1F as control codes).
extern const char16_t kCp866ToUnicode[256];

// -1 when the code point has no CP866 byte.
constexpr int UnicodeToCp866(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  if (u >= 0x410 && u <= 0x43F) return static_cast<int>(u - 0x410 + 0x80);
  if (u >= 0x440 && u <= 0x44F) return static_cast<int>(u - 0x440 + 0xE0);
  switch (u) {
    case 0x401:
      return 0xF0;
    case 0x451:
      return 0xF1;
    case 0x404:
      return 0xF2;
    case 0x454:
      return 0xF3;
    case 0x407:
      return 0xF4;
    case 0x457:
      return 0xF5;
    case 0x40E:
      return 0xF6;
    case 0x45E:
      return 0xF7;
    case 0xB0:
      return 0xF8;
    case 0x2219:
      return 0xF9;
    case 0xB7:
      return 0xFA;
    case 0x221A:
      return 0xFB;
    case 0x2116:
      return 0xFC;
    case 0xA4:
      return 0xFD;
    case 0x25A0:
      return 0xFE;
    case 0xA0:
      return 0xFF;
    case 0x2591:
      return 0xB0;
    case 0x2592:
      return 0xB1;
    case 0x2593:
      return 0xB2;
    case 0x2502:
      return 0xB3;
    case 0x2524:
      return 0xB4;
    case 0x2561:
      return 0xB5;
    case 0x2562:
      return 0xB6;
    case 0x2556:
      return 0xB7;
    case 0x2555:
      return 0xB8;
    case 0x2563:
      return 0xB9;
    case 0x2551:
      return 0xBA;
    case 0x2557:
      return 0xBB;
    case 0x255D:
      return 0xBC;
    case 0x255C:
      return 0xBD;
    case 0x255B:
      return 0xBE;
    case 0x2510:
      return 0xBF;
    case 0x2514:
      return 0xC0;
    case 0x2534:
      return 0xC1;
    case 0x252C:
      return 0xC2;
    case 0x251C:
      return 0xC3;
    case 0x2500:
      return 0xC4;
    case 0x253C:
      return 0xC5;
    case 0x255E:
      return 0xC6;
    case 0x255F:
      return 0xC7;
    case 0x255A:
      return 0xC8;
    case 0x2554:
      return 0xC9;
    case 0x2569:
      return 0xCA;
    case 0x2566:
      return 0xCB;
    case 0x2560:
      return 0xCC;
    case 0x2550:
      return 0xCD;
    case 0x256C:
      return 0xCE;
    case 0x2567:
      return 0xCF;
    case 0x2568:
      return 0xD0;
    case 0x2564:
      return 0xD1;
    case 0x2565:
      return 0xD2;
    case 0x2559:
      return 0xD3;
    case 0x2558:
      return 0xD4;
    case 0x2552:
      return 0xD5;
    case 0x2553:
      return 0xD6;
    case 0x256B:
      return 0xD7;
    case 0x256A:
      return 0xD8;
    case 0x2518:
      return 0xD9;
    case 0x250C:
      return 0xDA;
    case 0x2588:
      return 0xDB;
    case 0x2584:
      return 0xDC;
    case 0x258C:
      return 0xDD;
    case 0x2590:
      return 0xDE;
    case 0x2580:
      return 0xDF;
    default:
      return -1;
  }
}

// Decodes UTF-8 to CP866. Returns false (and stops) at the first malformed byte or
// a character CP866 cannot hold; badOffset then tells where.
bool Utf8ToCp866(std::string_view utf8, std::string& out, size_t* badOffset = nullptr);
// The length (1 to 4) of the well-formed UTF-8 character that starts `utf8`, its
// code point in `u`; 0 when the bytes there are malformed: a stray continuation
// byte, a truncated character, an overlong form, a surrogate half or a code point
// above U+10FFFF.
int DecodeUtf8Char(std::string_view utf8, char32_t& u);
// The code points of a whole text; each malformed byte becomes U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string Cp866ToUtf8(std::string_view cp866);
void AppendUtf8(std::string& out, char32_t u);

namespace detail {
template <size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

template <size_t N>
struct Cp866Bytes {
  char data[N]{};
  size_t size = 0;
};

template <Utf8Literal S>
consteval auto ConvertLiteral() {
  Cp866Bytes<sizeof(S.bytes)> out;
  size_t i = 0;
  const size_t n = sizeof(S.bytes) - 1;  // without the terminating zero
  while (i < n) {
    auto b = static_cast<unsigned char>(S.bytes[i]);
    char32_t u = 0;
    int extra = 0;
    if (b < 0x80) {
      u = b;
    } else if ((b & 0xE0) == 0xC0) {
      u = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      u = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      u = b & 0x07;
      extra = 3;
    } else
      throw "malformed UTF-8 in a CP866 literal";
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= n) throw "truncated UTF-8 in a CP866 literal";
      u = (u << 6) | (static_cast<unsigned char>(S.bytes[i + k]) & 0x3F);
    }
    i += 1 + extra;
    int c = UnicodeToCp866(u);
    if (c < 0) throw "character without a CP866 code in a literal";
    out.data[out.size++] = static_cast<char>(c);
  }
  return out;
}

template <Utf8Literal S>
inline constexpr auto kLiteralStorage = ConvertLiteral<S>();
template <char... Cs>
inline constexpr char kPackBytes[sizeof...(Cs) + 1] = {Cs..., '\0'};
}  // namespace detail

namespace literals {
#if defined(__clang__) && __clang_major__ < 15
// Clang 14 crashes when it prints a literal of a class-type operator template in
// a note, and it prints one for every std::string initialised from such a
// literal. The character-pack form (a GNU extension both compilers know) gives
// the same bytes and prints fine.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
template <typename C, C... Cs>
constexpr std::string_view operator""_866() {
  using Literal = detail::Utf8Literal<sizeof...(Cs) + 1>;
  constexpr const auto& storage = detail::kLiteralStorage<Literal(detail::kPackBytes<Cs...>)>;
  return {storage.data, storage.size};
}
#pragma clang diagnostic pop
#else
template <detail::Utf8Literal S>
constexpr std::string_view operator""_866() {
  return {detail::kLiteralStorage<S>.data, detail::kLiteralStorage<S>.size};
}
#endif
}  // namespace literals

}  // namespace platform
