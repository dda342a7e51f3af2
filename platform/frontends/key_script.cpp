#include "platform/frontends/key_script.h"

#include <cstring>

#include "platform/bioskey.h"
#include "platform/cp866.h"

namespace platform {

namespace {
struct Named {
  const char* name;
  uint8_t scan, ascii;
  uint8_t shiftedScan;  // the scan code BIOS gives with Shift (0: the same)
  uint8_t shiftedAscii;
};
constexpr Named kNamed[] = {
    {"Enter", 0x1C, 0x0D, 0, 0x0D},
    {"Esc", 0x01, 0x1B, 0, 0x1B},
    {"Backspace", 0x0E, 0x08, 0, 0x08},
    {"Tab", 0x0F, 0x09, 0, 0x00},
    {"Space", 0x39, 0x20, 0, 0x20},
    {"Up", 0x48, 0, 0, 0},
    {"Down", 0x50, 0, 0, 0},
    {"Left", 0x4B, 0, 0, 0},
    {"Right", 0x4D, 0, 0, 0},
    {"Home", 0x47, 0, 0, 0},
    {"End", 0x4F, 0, 0, 0},
    {"PgUp", 0x49, 0, 0, 0},
    {"PgDn", 0x51, 0, 0, 0},
    {"Ins", 0x52, 0, 0, 0},
    {"Del", 0x53, 0, 0, 0},
    {"F1", 0x3B, 0, 0x54, 0},
    {"F2", 0x3C, 0, 0x55, 0},
    {"F3", 0x3D, 0, 0x56, 0},
    {"F4", 0x3E, 0, 0x57, 0},
    {"F5", 0x3F, 0, 0x58, 0},
    {"F6", 0x40, 0, 0x59, 0},
    {"F7", 0x41, 0, 0x5A, 0},
    {"F8", 0x42, 0, 0x5B, 0},
    {"F9", 0x43, 0, 0x5C, 0},
    {"F10", 0x44, 0, 0x5D, 0},
    {"F11", 0x85, 0, 0x87, 0},
    {"F12", 0x86, 0, 0x88, 0},
};

// US layout: unshifted and shifted character of each key by scan code.
struct UsKey {
  uint8_t scan;
  char plain, shifted;
};
constexpr UsKey kUs[] = {
    {0x29, '`', '~'},  {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},
    {0x06, '5', '%'},  {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('},
    {0x0B, '0', ')'},  {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},
    {0x12, 'e', 'E'},  {0x13, 'r', 'R'},  {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},
    {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'},
    {0x1E, 'a', 'A'},  {0x1F, 's', 'S'},  {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'},
    {0x23, 'h', 'H'},  {0x24, 'j', 'J'},  {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'},
    {0x28, '\'', '"'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// Standard Russian layout (ЙЦУКЕН): the capital letter on each key.
struct RuKey {
  uint8_t scan;
  char32_t capital;
};
constexpr RuKey kRu[] = {
    {0x29, U'Ё'}, {0x10, U'Й'}, {0x11, U'Ц'}, {0x12, U'У'}, {0x13, U'К'}, {0x14, U'Е'},
    {0x15, U'Н'}, {0x16, U'Г'}, {0x17, U'Ш'}, {0x18, U'Щ'}, {0x19, U'З'}, {0x1A, U'Х'},
    {0x1B, U'Ъ'}, {0x1E, U'Ф'}, {0x1F, U'Ы'}, {0x20, U'В'}, {0x21, U'А'}, {0x22, U'П'},
    {0x23, U'Р'}, {0x24, U'О'}, {0x25, U'Л'}, {0x26, U'Д'}, {0x27, U'Ж'}, {0x28, U'Э'},
    {0x2C, U'Я'}, {0x2D, U'Ч'}, {0x2E, U'С'}, {0x2F, U'М'}, {0x30, U'И'}, {0x31, U'Т'},
    {0x32, U'Ь'}, {0x33, U'Б'}, {0x34, U'Ю'},
};

char32_t SmallOf(char32_t capital) {
  if (capital == U'Ё') return U'ё';
  return capital + 0x20;  // А..Я -> а..я
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexByte(const std::string& s, uint8_t& v) {
  if (s.size() != 2) return false;
  int h = HexDigit(s[0]), l = HexDigit(s[1]);
  if (h < 0 || l < 0) return false;
  v = static_cast<uint8_t>(h * 16 + l);
  return true;
}

const Named* FindNamed(const std::string& name) {
  for (const Named& n : kNamed)
    if (name == n.name) return &n;
  return nullptr;
}

// Splits a line into tokens: blanks separate, "..." is one token (with \" and \\).
bool Tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '#') break;  // comment to the end of the line
    std::string tok;
    bool inQuote = false;
    while (i < line.size()) {
      char c = line[i];
      if (!inQuote && (c == ' ' || c == '\t' || c == '\r')) break;
      if (c == '"') {
        inQuote = !inQuote;
        tok += c;
        ++i;
        continue;
      }
      if (inQuote && c == '\\' && i + 1 < line.size()) {
        tok += c;
        tok += line[i + 1];
        i += 2;
        continue;
      }
      tok += c;
      ++i;
    }
    if (inQuote) {
      error = "unterminated quoted text";
      return false;
    }
    tokens.push_back(tok);
  }
  return true;
}

// The text between the quotes of a token, with the escapes undone.
bool Unquote(const std::string& tok, size_t start, std::string& text) {
  if (tok.size() < start + 2 || tok[start] != '"' || tok.back() != '"') return false;
  for (size_t i = start + 1; i + 1 < tok.size(); ++i) {
    if (tok[i] == '\\' && i + 2 < tok.size()) ++i;
    text += tok[i];
  }
  return true;
}
}  // namespace

bool KeyForCharacter(char32_t ch, ScriptKey& key) {
  for (const UsKey& k : kUs) {
    if (static_cast<char32_t>(static_cast<unsigned char>(k.plain)) == ch) {
      key = {k.scan, static_cast<uint8_t>(k.plain), 0};
      return true;
    }
    if (static_cast<char32_t>(static_cast<unsigned char>(k.shifted)) == ch) {
      key = {k.scan, static_cast<uint8_t>(k.shifted), kShiftLeft};
      return true;
    }
  }
  for (const RuKey& k : kRu) {
    if (k.capital == ch) {
      key = {k.scan, static_cast<uint8_t>(UnicodeToCp866(ch)), kShiftLeft};
      return true;
    }
    if (SmallOf(k.capital) == ch) {
      key = {k.scan, static_cast<uint8_t>(UnicodeToCp866(ch)), 0};
      return true;
    }
  }
  return false;
}

static bool ShiftedForm(ScriptKey& key) {
  key.shift = kShiftLeft;
  for (const UsKey& k : kUs)
    if (k.scan == key.scan && static_cast<uint8_t>(k.plain) == key.ascii) {
      key.ascii = static_cast<uint8_t>(k.shifted);
      return true;
    }
  for (const RuKey& k : kRu)
    if (k.scan == key.scan && UnicodeToCp866(SmallOf(k.capital)) == key.ascii) {
      key.ascii = static_cast<uint8_t>(UnicodeToCp866(k.capital));
      return true;
    }
  return true;  // already the shifted character
}

bool ParseKeyScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error) {
  size_t pos = 0;
  int lineNo = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    std::vector<std::string> tokens;
    std::string terr;
    if (!Tokenize(line, tokens, terr)) {
      error = std::to_string(lineNo) + ": " + terr;
      return false;
    }
    if (tokens.empty()) {
      if (end == text.size()) break;
      continue;
    }
    ScriptLine sl;
    sl.lineNumber = lineNo;
    if (tokens.size() == 1 && (tokens[0] == "scrolllock:on" || tokens[0] == "scrolllock:off")) {
      sl.kind = tokens[0] == "scrolllock:on" ? ScriptLine::ScrollLockOn : ScriptLine::ScrollLockOff;
      out.push_back(sl);
      continue;
    }
    for (size_t t = 0; t < tokens.size(); ++t) {
      const std::string& tok = tokens[t];
      auto fail = [&](const std::string& msg) {
        error = std::to_string(lineNo) + ": " + msg + " '" + tok + "'";
        return false;
      };
      if (tok.rfind("wait:", 0) == 0) {
        if (t != 0) return fail("wait:MS must stand first on its line:");
        std::string ms = tok.substr(5);
        if (ms.empty() || ms.size() > 9 || ms.find_first_not_of("0123456789") != std::string::npos)
          return fail("bad wait time");
        sl.waitMs = std::stoi(ms);
        continue;
      }
      if (tok.rfind("key:", 0) == 0 || tok.rfind("Shift+key:", 0) == 0) {
        const bool shifted = tok[0] == 'S';
        const std::string raw = shifted ? tok.substr(6) : tok;
        ScriptKey k;
        if (raw.size() != 9 || raw[6] != ':' || !ParseHexByte(raw.substr(4, 2), k.scan) ||
            !ParseHexByte(raw.substr(7, 2), k.ascii))
          return fail("raw keys are key:SS:AA, not");
        if (shifted) k.shift = kShiftLeft;
        sl.keys.push_back(k);
        continue;
      }
      if (tok.rfind("scrolllock:", 0) == 0) return fail("scrolllock stands alone on its line:");
      bool shift = false;
      std::string body = tok;
      if (tok.rfind("Shift+", 0) == 0) {
        shift = true;
        body = tok.substr(6);
      }
      if (!body.empty() && body[0] == '"') {
        std::string chars;
        if (!Unquote(body, 0, chars)) return fail("bad quoted text");
        size_t i = 0;
        std::vector<ScriptKey> keys;
        while (i < chars.size()) {
          char32_t u = 0;
          const int n = DecodeUtf8Char(std::string_view(chars).substr(i), u);
          if (n == 0) return fail("malformed UTF-8 in");
          i += static_cast<size_t>(n);
          ScriptKey k;
          if (!KeyForCharacter(u, k)) return fail("no key types a character of");
          keys.push_back(k);
        }
        if (shift) {
          if (keys.size() != 1) return fail("Shift+ takes one character, not");
          ShiftedForm(keys[0]);
        }
        sl.keys.insert(sl.keys.end(), keys.begin(), keys.end());
        continue;
      }
      const Named* n = FindNamed(body);
      if (!n) return fail("unknown key");
      ScriptKey k{n->scan, n->ascii, 0};
      if (shift) {
        k.shift = kShiftLeft;
        if (n->shiftedScan) k.scan = n->shiftedScan;
        k.ascii = n->shiftedAscii;
      }
      sl.keys.push_back(k);
    }
    if (sl.keys.empty()) {
      error = std::to_string(lineNo) + ": wait:MS needs keys after it";
      return false;
    }
    if (sl.keys.size() > 15) {
      error = std::to_string(lineNo) + ": a burst of " + std::to_string(sl.keys.size()) +
              " keys; the keyboard buffer holds 15";
      return false;
    }
    out.push_back(sl);
  }
  return true;
}

}  // namespace platform
