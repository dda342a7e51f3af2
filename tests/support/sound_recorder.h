// A fresh machine whose headless front end also remembers every sound event and
// the screen at every moment the program waits for a key, so tests can check
// bells, tones and the pop-ups that a key read opens and closes again.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/textmode.h"
#include "tests/support/test_support.h"

namespace testing_support {

struct SoundEvent {
  uint64_t ms;
  enum Kind { Bell, Tone, Silence } kind;
  unsigned hz;
};

struct WaitShot {
  std::vector<uint8_t> text;  // the 4000 bytes of text memory
  int cursorRow, cursorCol;
  bool cursorShown;
  uint8_t Char(int row, int col) const { return text[(row * 80 + col) * 2]; }
  uint8_t Attr(int row, int col) const { return text[(row * 80 + col) * 2 + 1]; }
  std::string Bytes(int row, int col, int count) const {
    std::string s;
    for (int c = col; c < col + count && c < 80; ++c) s += static_cast<char>(Char(row, c));
    return s;
  }
};

struct Recording {
  std::vector<SoundEvent> sounds;
  std::vector<WaitShot> waits;  // one per blocking wait for a key
};

class RecordingFrontEnd : public platform::FrontEnd {
 public:
  RecordingFrontEnd(std::unique_ptr<platform::FrontEnd> inner, Recording& rec)
      : inner_(std::move(inner)), rec_(rec) {}
  void Start() override { inner_->Start(); }
  void Stop() override { inner_->Stop(); }
  void WaitForInput() override {
    WaitShot s;
    s.text.assign(platform::TextMemory(), platform::TextMemory() + platform::kTextBytes);
    s.cursorRow = platform::Video().cursorRow;
    s.cursorCol = platform::Video().cursorCol;
    s.cursorShown = platform::CursorShown();
    rec_.waits.push_back(std::move(s));
    inner_->WaitForInput();
  }
  void Delay(unsigned ms) override { inner_->Delay(ms); }
  void Poll() override { inner_->Poll(); }
  uint64_t NowMs() override { return inner_->NowMs(); }
  void Tone(unsigned hz) override { rec_.sounds.push_back({NowMs(), SoundEvent::Tone, hz}); }
  void Silence() override { rec_.sounds.push_back({NowMs(), SoundEvent::Silence, 0}); }
  void Bell() override { rec_.sounds.push_back({NowMs(), SoundEvent::Bell, 0}); }
  void ProgramEnding(int code) override { inner_->ProgramEnding(code); }

 private:
  std::unique_ptr<platform::FrontEnd> inner_;
  Recording& rec_;
};

// Like FreshMachine; from now on sounds and waits land in `rec` (cleared first).
inline void FreshRecordingMachine(const std::string& keyScript, Recording& rec) {
  FreshMachine(keyScript);
  rec = Recording{};
  // The process id keeps test programs that ctest runs side by side apart.
  std::string path = std::string(TUTOR_TEST_BUILD_DIR) + "/rec-keys-" +
                     std::to_string(static_cast<long>(getpid())) + ".txt";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(keyScript.data(), 1, keyScript.size(), f);
    std::fclose(f);
  }
  platform::FrontEndOptions opt;
  opt.keyScript = path;
  std::string error;
  auto inner = platform::MakeHeadlessFrontEnd(opt, error);
  std::remove(path.c_str());
  if (!inner) {
    std::fprintf(stderr, "bad key script: %s\n", error.c_str());
    std::abort();
  }
  platform::SetActiveFrontEnd(std::make_unique<RecordingFrontEnd>(std::move(inner), rec));
}

inline int CountKind(const std::vector<SoundEvent>& log, SoundEvent::Kind kind) {
  int n = 0;
  for (const auto& e : log) n += e.kind == kind;
  return n;
}

// The starting frequency of every chirp in the log (the first tone after a silence).
inline std::vector<unsigned> ChirpStarts(const std::vector<SoundEvent>& log) {
  std::vector<unsigned> starts;
  bool inTone = false;
  for (const auto& e : log) {
    if (e.kind == SoundEvent::Tone && !inTone) starts.push_back(e.hz);
    inTone = e.kind == SoundEvent::Tone;
  }
  return starts;
}

}  // namespace testing_support
