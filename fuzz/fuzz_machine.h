// A fresh virtual PC for every fuzz input: keys come from the input itself, time
// is virtual, and running out of keys ends the program the way the headless
// front end does (a halt with status 3). Halts are ordinary ends of a run;
// crashes, sanitizer reports and the checks below (FuzzCheck) are findings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontends/key_script.h"

namespace fuzzing {

// Inputs that carry both data and keys hold this marker between the two.
inline constexpr std::string_view kKeyMarker{"\0\0KEYS", 6};

struct SplitInput {
  std::string_view data;  // before the marker (all of the input when there is none)
  std::string_view keys;  // after it
};
SplitInput Split(const uint8_t* bytes, size_t size);

// One input byte, one key: the keys every screen reacts to (Enter, Esc, F1, the
// arrows, the editor keys), the printable ASCII keys of the US layout, the
// Cyrillic letters of the Russian layout, and raw extended keys.
platform::ScriptKey KeyForByte(uint8_t b);
std::vector<platform::ScriptKey> KeysFor(std::string_view bytes);
// The inverse for the named keys, for writing seeds: the byte that types it.
uint8_t ByteForNamedKey(std::string_view name);

// Called at every key wait of the fuzz front end, before the key is typed (the
// screen then shows what the pupil sees while the program waits); empty: none.
std::function<void()>& KeyWaitObserver();

// Resets every subsystem and installs the fuzz front end with these keys; the
// key table is the standard Russian layout with the ten signs on their US keys.
void FreshMachine(std::vector<platform::ScriptKey> keys);

// Frees the program's heap after a run, which a halt can leave anywhere: the
// leak checker must not take the blocks of an interrupted lesson for a leak.
void EndRun();
struct RunScope {
  ~RunScope() { EndRun(); }
};

// A private folder beside which the program "lives": data files go there.
const std::string& WorkDir();
void WriteWorkFile(const std::string& name, std::string_view bytes);
// A data file of one section at offset 0: the 4-byte length and the LZHUF stream.
std::string SectionBytes(std::string_view script);

// A failed invariant: prints the reason and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what);
inline void FuzzCheck(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Runs `body` and returns the halt status, or -1 when it returned normally.
template <typename F>
int RunGuarded(F&& body);

// Program time (ms) of the current run; more than this is taken for a hang.
inline constexpr uint64_t kProgramTimeLimitMs = 6ull * 3600 * 1000;

}  // namespace fuzzing

#include "platform/program.h"
template <typename F>
int fuzzing::RunGuarded(F&& body) {
  try {
    body();
  } catch (const platform::HaltRequest& h) {
    return h.code;
  }
  return -1;
}
