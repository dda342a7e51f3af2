// The headless front end: keys come from a script, time is a virtual clock, and
// the screens can be written out as snapshots. Runs are deterministic.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/bioskey.h"
#include "platform/frontend.h"
#include "platform/frontends/key_script.h"
#include "platform/frontends/render/render.h"
#include "platform/frontends/snapshot.h"
#include "platform/program.h"
#include "platform/textmode.h"

namespace platform {

namespace {

class HeadlessFrontEnd : public FrontEnd {
 public:
  HeadlessFrontEnd(std::vector<ScriptLine> lines, std::string snapshotDir, bool pictures)
      : lines_(std::move(lines)), dir_(std::move(snapshotDir)), pictures_(pictures) {}

  void Start() override {
    if (!dir_.empty()) {
      events_ = std::fopen((dir_ + "/events.log").c_str(), "wb");
      if (!events_) HaltWithMessage(2, "cannot write into the snapshot folder " + dir_ + "\n");
    }
    ApplyScrollLockLines();
  }

  void Stop() override {
    if (events_) {
      std::fclose(events_);
      events_ = nullptr;
    }
  }

  void WaitForInput() override {
    ApplyScrollLockLines();
    Snapshot(false);
    if (next_ >= lines_.size()) HaltWithMessage(3, "key script exhausted\n");
    const ScriptLine& l = lines_[next_];
    if (l.waitMs >= 0) {
      uint64_t due = lastBurst_ + static_cast<uint64_t>(l.waitMs);
      if (due > now_) now_ = due;
    }
    TypeNext();
  }

  void Delay(unsigned ms) override {
    const uint64_t target = now_ + ms;
    for (;;) {
      ApplyScrollLockLines();
      if (next_ >= lines_.size() || lines_[next_].waitMs < 0) break;
      uint64_t due = lastBurst_ + static_cast<uint64_t>(lines_[next_].waitMs);
      if (due > target) break;
      if (due > now_) now_ = due;
      if (!BiosBufferEmpty()) break;  // typed later, once the program has taken its keys
      Snapshot(false);
      TypeNext();
    }
    now_ = target;
  }

  uint64_t NowMs() override { return now_; }

  void Tone(unsigned hz) override { Event("tone " + std::to_string(hz)); }
  void Silence() override { Event("silence"); }
  void Bell() override { Event("bell"); }

  void ProgramEnding(int) override { Snapshot(true); }

 private:
  void ApplyScrollLockLines() {
    while (next_ < lines_.size() && lines_[next_].kind != ScriptLine::Burst) {
      if (lines_[next_].kind == ScriptLine::ScrollLockOn)
        Keyboard().shiftFlags |= kScrollLock;
      else
        Keyboard().shiftFlags &= static_cast<uint8_t>(~kScrollLock);
      ++next_;
    }
  }

  void TypeNext() {
    const ScriptLine& l = lines_[next_++];
    for (const ScriptKey& k : l.keys) BiosTypeKey(k.scan, k.ascii, k.shift);
    lastBurst_ = now_;
    ApplyScrollLockLines();
  }

  void Snapshot(bool always) {
    if (dir_.empty()) return;
    std::string state(reinterpret_cast<const char*>(TextMemory()), kTextBytes);
    state += SnapshotHeader();
    if (!always && state == lastState_) return;
    lastState_ = state;
    if (!WriteSnapshot(dir_, ++count_))
      HaltWithMessage(2, "cannot write a snapshot into " + dir_ + "\n");
    if (pictures_) WritePicture();
  }

  // NNNN.png beside NNNN.txt: the screen as the window draws it, text showing
  // and the cursor on.
  void WritePicture() {
    render::Image image;
    render::RenderScreen(Video(), render::Options{}, image);
    char name[16];
    std::snprintf(name, sizeof name, "/%04d.png", count_);
    if (!render::WritePng(dir_ + name, image))
      HaltWithMessage(2, "cannot write a picture into " + dir_ + "\n");
  }

  void Event(const std::string& what) {
    if (!events_) return;
    std::fprintf(events_, "%llu %s\n", static_cast<unsigned long long>(now_), what.c_str());
  }

  std::vector<ScriptLine> lines_;
  size_t next_ = 0;
  std::string dir_;
  bool pictures_ = false;
  FILE* events_ = nullptr;
  uint64_t now_ = 0;
  uint64_t lastBurst_ = 0;
  int count_ = 0;
  std::string lastState_;
};

// A key script is a file or a pipe (`--headless <(make-keys)`); a device such as
// /dev/zero would never end, so it is refused, and so is a script above the limit.
constexpr size_t kMaxKeyScriptBytes = 16u << 20;

bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    error = "cannot read the key script " + path +
            (::stat(path.c_str(), &st) == 0 ? ": it is neither a file nor a pipe" : "");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the key script " + path;
    return false;
  }
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxKeyScriptBytes) {
      error = "the key script " + path + " is longer than " + std::to_string(kMaxKeyScriptBytes) +
              " bytes";
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(const FrontEndOptions& opt, std::string& error) {
  std::vector<ScriptLine> lines;
  if (!opt.keyScript.empty()) {
    std::string text;
    if (!ReadKeyScriptFile(opt.keyScript, text, error)) return nullptr;
    std::string perr;
    if (!ParseKeyScript(text, lines, perr)) {
      error = opt.keyScript + ":" + perr;
      return nullptr;
    }
  }
  if (!opt.snapshotDir.empty()) {
    struct stat st;
    if (::stat(opt.snapshotDir.c_str(), &st) != 0) ::mkdir(opt.snapshotDir.c_str(), 0755);
    if (::stat(opt.snapshotDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      error = "cannot use the snapshot folder " + opt.snapshotDir;
      return nullptr;
    }
  }
  return std::make_unique<HeadlessFrontEnd>(std::move(lines), opt.snapshotDir, opt.pictures);
}

}  // namespace platform
