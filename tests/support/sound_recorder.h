// A fresh machine whose headless front end also remembers every sound event, so
// tests can check bells, tones and silences without a snapshot folder.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "tests/support/test_support.h"

namespace testing_support {

struct SoundEvent {
  uint64_t ms;
  enum Kind { Bell, Tone, Silence } kind;
  unsigned hz;
};

class RecordingFrontEnd : public platform::FrontEnd {
 public:
  RecordingFrontEnd(std::unique_ptr<platform::FrontEnd> inner, std::vector<SoundEvent>& log)
      : inner_(std::move(inner)), log_(log) {}
  void Start() override { inner_->Start(); }
  void Stop() override { inner_->Stop(); }
  void WaitForInput() override { inner_->WaitForInput(); }
  void Delay(unsigned ms) override { inner_->Delay(ms); }
  void Poll() override { inner_->Poll(); }
  uint64_t NowMs() override { return inner_->NowMs(); }
  void Tone(unsigned hz) override { log_.push_back({NowMs(), SoundEvent::Tone, hz}); }
  void Silence() override { log_.push_back({NowMs(), SoundEvent::Silence, 0}); }
  void Bell() override { log_.push_back({NowMs(), SoundEvent::Bell, 0}); }
  void ProgramEnding(int code) override { inner_->ProgramEnding(code); }

 private:
  std::unique_ptr<platform::FrontEnd> inner_;
  std::vector<SoundEvent>& log_;
};

// Like FreshMachine, and every sound event from now on lands in `log` (cleared first).
inline void FreshRecordingMachine(const std::string& keyScript, std::vector<SoundEvent>& log) {
  FreshMachine(keyScript);
  log.clear();
  std::string path = std::string(TUTOR_TEST_BUILD_DIR) + "/sound-keys-" +
                     std::to_string(reinterpret_cast<uintptr_t>(&log) % 100000) + ".txt";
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
  platform::SetActiveFrontEnd(std::make_unique<RecordingFrontEnd>(std::move(inner), log));
}

inline int CountKind(const std::vector<SoundEvent>& log, SoundEvent::Kind kind) {
  int n = 0;
  for (const auto& e : log) n += e.kind == kind;
  return n;
}

}  // namespace testing_support
