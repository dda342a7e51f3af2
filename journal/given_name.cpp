#include "journal/given_name.h"

#include <cstdlib>
#include <string>

#include "platform/cp866.h"
#include "session/session.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The surname, a tab, the first name; 0 when the page gives no name.
// The formatter would break JavaScript operators such as ===.
// clang-format off
EM_JS(char*, tutor_pupil_name_from_page, (), {
  const given = Module.tutorPupilName;
  if (!given || typeof given !== 'object') return 0;
  const clean = function(s) {
    return String(s || String()).split(String.fromCharCode(9)).join(' ').trim();
  };
  const text = clean(given.surname) + String.fromCharCode(9) + clean(given.name);
  const size = lengthBytesUTF8(text) + 1;
  const bytes = _malloc(size);
  stringToUTF8(text, bytes, size);
  return bytes;
});
// clang-format on
#endif

namespace journal {

namespace {

// The letters the code page has; anything else is left out, and the field
// keeps to the editor's 19 characters.
std::string Field(const std::string& utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size() && out.size() < 19) {
    size_t len = 1;
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xC0) len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::string part;
    if (platform::Utf8ToCp866(std::string_view(utf8).substr(i, len), part) && part.size() == 1 &&
        static_cast<unsigned char>(part[0]) >= 0x20)
      out += part;
    i += len;
  }
  return out;
}

}  // namespace

void GivePupilName(const std::string& surname, const std::string& name) {
  Session().givenSurname = Field(surname);
  Session().givenName = Field(name);
}

void TakePupilNameFromPage() {
#ifdef __EMSCRIPTEN__
  char* text = tutor_pupil_name_from_page();
  if (!text) return;
  const std::string both = text;
  std::free(text);
  const size_t tab = both.find('\t');
  GivePupilName(both.substr(0, tab),
                tab == std::string::npos ? std::string() : both.substr(tab + 1));
#endif
}

}  // namespace journal
