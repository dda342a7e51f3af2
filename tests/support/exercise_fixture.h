// A lesson body run straight through one exercise: the script is put into the
// lesson buffer, the key table is the standard Russian layout, and a recording
// front end keeps the screen of every moment the exercise waits for a key.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/dosmem.h"
#include "platform/frontend.h"
#include "platform/frontends/key_script.h"
#include "platform/program.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "tests/support/test_support.h"

namespace exercise_fixture {

using Cells = std::vector<uint8_t>;

// Types one burst of the key script each time the program waits on an empty
// buffer, and keeps a copy of the screen as it was at that moment.
class RecordingFrontEnd : public platform::FrontEnd {
 public:
  explicit RecordingFrontEnd(std::vector<platform::ScriptLine> lines) : lines_(std::move(lines)) {}
  void WaitForInput() override {
    screens.emplace_back(platform::TextMemory(), platform::TextMemory() + platform::kTextBytes);
    if (next_ >= lines_.size()) platform::HaltWithMessage(3, "key script exhausted\n");
    for (const platform::ScriptKey& k : lines_[next_++].keys)
      platform::BiosTypeKey(k.scan, k.ascii, k.shift);
  }
  void Delay(unsigned ms) override { now_ += ms; }
  uint64_t NowMs() override { return now_; }
  size_t burstsLeft() const { return lines_.size() - next_; }

  std::vector<Cells> screens;

 private:
  std::vector<platform::ScriptLine> lines_;
  size_t next_ = 0;
  uint64_t now_ = 0;
};

inline std::string Cp(const std::string& utf8) {
  std::string out;
  platform::Utf8ToCp866(utf8, out);
  return out;
}

// The standard Russian layout: capitals and small letters by scan code; the signs
// on the keys that type them on a US keyboard.
inline void InstallRussianKeyTable() {
  uint8_t* t = Kbd().keyTable;
  std::memset(t, kNoChar, 768);
  for (char32_t u = 0x410; u <= 0x42F; ++u) {
    platform::ScriptKey k;
    if (!platform::KeyForCharacter(u, k)) continue;
    t[kCapitalPlane + k.scan] = static_cast<uint8_t>(platform::UnicodeToCp866(u));
    t[kSmallPlane + k.scan] = static_cast<uint8_t>(platform::UnicodeToCp866(u + 0x20));
  }
  for (char c : std::string(",.-!?:\"()")) {
    platform::ScriptKey k;
    if (platform::KeyForCharacter(static_cast<char32_t>(c), k))
      t[kSignPlane + k.scan] = static_cast<uint8_t>(c);
  }
}

// A fresh machine whose lesson buffer holds `lines` (UTF-8, joined by CR LF) and
// whose keys come from `keys` (one burst per line).
inline RecordingFrontEnd& Start(const std::vector<std::string>& lines, const std::string& keys,
                                int16_t taskNumber = 1) {
  testing_support::FreshMachine();
  std::vector<platform::ScriptLine> parsed;
  std::string error;
  if (!platform::ParseKeyScript(keys, parsed, error)) {
    std::fprintf(stderr, "bad key script: %s\n", error.c_str());
    std::abort();
  }
  auto fe = std::make_unique<RecordingFrontEnd>(std::move(parsed));
  RecordingFrontEnd& ref = *fe;
  platform::SetActiveFrontEnd(std::move(fe));
  InstallRussianKeyTable();

  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + Cp(lines[i]);
  auto* buf = static_cast<uint8_t*>(platform::HeapAlloc(text.size() + 1));
  std::memcpy(buf, text.data(), text.size());
  Script().buffer = buf;
  Script().length = static_cast<int32_t>(text.size());
  Script().cursor = 1;

  Score().taskNumber = taskNumber;
  Session().taskPrefix = std::to_string(taskNumber) + ". ";
  Session().taskIndent.assign(Session().taskPrefix.size(), ' ');
  return ref;
}

inline uint8_t Ch(const Cells& s, int row, int col) {
  return s[(row * 80 + col) * 2];
}
inline uint8_t At(const Cells& s, int row, int col) {
  return s[(row * 80 + col) * 2 + 1];
}
inline std::string Chars(const Cells& s, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) out += static_cast<char>(Ch(s, row, c));
  return out;
}
inline std::string Attrs(const Cells& s, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) out += static_cast<char>(At(s, row, c));
  return out;
}
inline Cells Now() {
  return Cells(platform::TextMemory(), platform::TextMemory() + platform::kTextBytes);
}

// Attribute strings: one byte per cell, runs written as (attr, count) pairs.
inline std::string AttrRuns(std::initializer_list<std::pair<uint8_t, int>> runs) {
  std::string s;
  for (auto [a, n] : runs) s.append(static_cast<size_t>(n), static_cast<char>(a));
  return s;
}

// The 80 cells of a hint row as ShowHintLine lays it out (characters only).
inline std::string HintChars(const std::string& hint) {
  std::string s;
  for (char c : hint)
    if (c != '~') s += c;
  return s;
}

}  // namespace exercise_fixture
