#include "fuzz/fuzz_machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "keyboard/key_reader.h"
#include "lessondata/lzhuf.h"
#include "lessondata/script_reader.h"
#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/frontend.h"
#include "platform/random.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "shell/lesson_state.h"
#include "shell/results_rows.h"
#include "shell/system_reset.h"

namespace fuzzing {

namespace {

class FuzzFrontEnd : public platform::FrontEnd {
 public:
  explicit FuzzFrontEnd(std::vector<platform::ScriptKey> keys) : keys_(std::move(keys)) {}

  void WaitForInput() override {
    if (KeyWaitObserver()) KeyWaitObserver()();
    if (next_ >= keys_.size()) platform::HaltWithMessage(3, "key script exhausted\n");
    const platform::ScriptKey& k = keys_[next_++];
    platform::BiosTypeKey(k.scan, k.ascii, k.shift);
  }
  void Delay(unsigned ms) override {
    now_ += ms;
    if (now_ > kProgramTimeLimitMs) Fail("program time ran past its limit without reading a key");
  }
  uint64_t NowMs() override { return now_; }

 private:
  std::vector<platform::ScriptKey> keys_;
  size_t next_ = 0;
  uint64_t now_ = 0;
};

struct KeyVocabulary {
  std::vector<platform::ScriptKey> named;
  std::vector<std::string> names;
  KeyVocabulary() {
    // The keys that matter most come first: a short byte range reaches them.
    static const char* const kNames[] = {"Enter", "Esc",  "F1",  "Up",   "Down",      "Left",
                                         "Right", "Home", "End", "Del",  "Backspace", "Space",
                                         "Tab",   "F10",  "Ins", "PgUp", "PgDn"};
    for (const char* n : kNames) {
      std::vector<platform::ScriptLine> lines;
      std::string error;
      if (!platform::ParseKeyScript(n, lines, error) || lines.empty() || lines[0].keys.empty()) {
        std::fprintf(stderr, "key name %s: %s\n", n, error.c_str());
        std::abort();
      }
      named.push_back(lines[0].keys[0]);
      names.emplace_back(n);
    }
  }
};

const KeyVocabulary& Vocabulary() {
  static const KeyVocabulary v;
  return v;
}

void InstallKeyTable() {
  uint8_t* table = Kbd().keyTable;
  for (int i = 0; i < 768; ++i) table[i] = kNoChar;
  // Capitals А..Я (80h-9Fh) and their small letters (A0h-AFh, E0h-EFh).
  for (int c = 0x80; c <= 0x9F; ++c) {
    platform::ScriptKey k;
    if (!platform::KeyForCharacter(platform::kCp866ToUnicode[c], k)) continue;
    table[kCapitalPlane + k.scan] = static_cast<uint8_t>(c);
    table[kSmallPlane + k.scan] = static_cast<uint8_t>(c < 0x90 ? c + 0x20 : c + 0x50);
  }
  for (char sign : std::string_view(".,:;\"-!?()")) {
    platform::ScriptKey k;
    if (platform::KeyForCharacter(static_cast<unsigned char>(sign), k))
      table[kSignPlane + k.scan] = static_cast<uint8_t>(sign);
  }
}

}  // namespace

std::function<void()>& KeyWaitObserver() {
  static std::function<void()> observer;
  return observer;
}

SplitInput Split(const uint8_t* bytes, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(bytes), size);
  const size_t at = all.find(kKeyMarker);
  if (at == std::string_view::npos) return {all, {}};
  return {all.substr(0, at), all.substr(at + kKeyMarker.size())};
}

platform::ScriptKey KeyForByte(uint8_t b) {
  const KeyVocabulary& v = Vocabulary();
  if (b < 0x20) return v.named[b % v.named.size()];
  platform::ScriptKey k;
  if (b <= 0x7E) {
    if (platform::KeyForCharacter(b, k)) return k;
  } else if ((b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1)) {
    if (platform::KeyForCharacter(platform::kCp866ToUnicode[b], k)) return k;
  }
  // Everything else: an extended key with no ASCII byte, any scan code.
  k.scan = static_cast<uint8_t>(b & 0x7F);
  k.ascii = 0;
  k.shift = 0;
  return k;
}

std::vector<platform::ScriptKey> KeysFor(std::string_view bytes) {
  std::vector<platform::ScriptKey> keys;
  keys.reserve(bytes.size());
  for (char c : bytes) keys.push_back(KeyForByte(static_cast<uint8_t>(c)));
  return keys;
}

uint8_t ByteForNamedKey(std::string_view name) {
  const KeyVocabulary& v = Vocabulary();
  for (size_t i = 0; i < v.names.size(); ++i)
    if (v.names[i] == name) return static_cast<uint8_t>(i);
  std::fprintf(stderr, "no fuzz byte for key %.*s\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

const std::string& WorkDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/tutor-fuzz-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    if (!d) {
      std::perror("mkdtemp");
      std::abort();
    }
    return std::string(d);
  }();
  return dir;
}

void WriteWorkFile(const std::string& name, std::string_view bytes) {
  const std::string path = WorkDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

std::string SectionBytes(std::string_view script) {
  // Literals only: a valid stream for any reader, made without the encoder's
  // match search (whose tables would cost more than the run they feed).
  std::string out;
  const uint32_t n = static_cast<uint32_t>(script.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  static lzhuf::Model model;
  lzhuf::StartModel(model);
  uint32_t acc = 0;
  int bits = 0;
  uint8_t code[32];
  for (char ch : script) {
    const int c = static_cast<uint8_t>(ch);
    // A node's place tells which child it is; collected from the leaf up and
    // written root first.
    int len = 0;
    for (int k = model.prnt[c + lzhuf::T]; k != lzhuf::R; k = model.prnt[k]) code[len++] = k & 1;
    for (int k = len - 1; k >= 0; --k) {
      acc = (acc << 1) | code[k];
      if (++bits == 8) {
        out.push_back(static_cast<char>(acc));
        acc = 0;
        bits = 0;
      }
    }
    lzhuf::UpdateModel(model, c);
  }
  if (bits) out.push_back(static_cast<char>(acc << (8 - bits)));
  return out;
}

void FreshMachine(std::vector<platform::ScriptKey> keys) {
  ResetSystem();
  platform::SeedRandom(1);
  platform::SetProgramPath(WorkDir() + "/tutor");
  platform::SetActiveFrontEnd(std::make_unique<FuzzFrontEnd>(std::move(keys)));
  InstallKeyTable();
}

void EndRun() {
  platform::SetHeapSize(platform::kDefaultHeapBytes);
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
