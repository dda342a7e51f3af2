// Differential: for a random lesson body, `lessonc check` reports the task as
// unshowable exactly when the headless tutor puts up the refusal notice for it
// ("Это задание не помещается на экране" / "Это задание пустое"). The body runs
// the way the main loop runs a lesson, with Enter for every key; the notices are
// counted on the screen at each key wait. Where a W page fits only some shuffles
// of its lines, check says so, and the tutor may then go either way.
//
// Input: a selector byte (the directive letter), then the body; lines end with
// CR LF as in the tutor's script.
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_machine.h"
#include "fuzz/lesson_driver.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "platform/textmode.h"
#include "shell/lesson_state.h"
#include "tools/check.h"
#include "tools/course_source.h"

using namespace platform::literals;

namespace {

constexpr std::string_view kLetters = "TQqWDdOR";
constexpr size_t kEnters = 3000;

// The notice box from (8, 19) to (14, 60) with one of its two texts on row 10.
bool NoticeOnScreen() {
  auto ch = [](int r, int c) { return platform::CellChar(r, c); };
  if (ch(8, 19) != 1 || ch(8, 60) != 2 || ch(14, 19) != 3 || ch(14, 60) != 4) return false;
  for (std::string_view message :
       {"Это задание не помещается на экране"_866, "Это задание пустое"_866}) {
    const int col = 20 + (40 - static_cast<int>(message.size())) / 2;
    bool same = true;
    for (size_t i = 0; i < message.size() && same; ++i)
      same = ch(10, col + static_cast<int>(i)) == static_cast<uint8_t>(message[i]);
    if (same) return true;
  }
  return false;
}

lessonc::SourceFile FuzzLesson(char letter, std::string_view body) {
  lessonc::SourceFile f;
  f.path = "fuzz.les";
  int n = 0;
  auto add = [&](std::string text) { f.lines.push_back({++n, std::move(text)}); };
  add("@H");
  add("Fuzz lesson");
  add(std::string("@") + letter);
  // The script reader's lines: CR LF ends a line; whatever follows the last
  // CR LF is a last line of its own.
  size_t start = 0;
  while (start < body.size()) {
    const size_t crlf = body.find("\r\n", start);
    const size_t stop = crlf == std::string_view::npos ? body.size() : crlf;
    add(std::string(body.substr(start, stop - start)));
    start = crlf == std::string_view::npos ? body.size() : crlf + 2;
  }
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char letter = kLetters[data[0] % kLetters.size()];
  const lessonc::SourceFile lesson =
      FuzzLesson(letter, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::string script = lessonc::ScriptBytes(lesson);
  if (script.size() > static_cast<size_t>(kMaxScriptLength)) return 0;
  // An I task whose first answer is right ends the lesson at once under Enter:
  // the tasks after it are never shown. Such lessons are left out.
  for (const lessonc::SourceLine& l : lesson.lines)
    if (l.text.rfind("@I", 0) == 0) return 0;

  lessonc::CheckReport report;
  lessonc::CheckLesson(lesson, report);
  size_t always = 0, byShuffle = 0;
  for (const lessonc::Problem& p : report.problems) {
    if (p.unshowable == lessonc::Unshowable::Always) ++always;
    if (p.unshowable == lessonc::Unshowable::ByShuffle) ++byShuffle;
  }

  using namespace fuzzing;
  FreshMachine(KeysFor(std::string(kEnters, static_cast<char>(ByteForNamedKey("Enter")))));
  const RunScope scope;
  PlaceLesson(script);
  size_t notices = 0;
  KeyWaitObserver() = [&notices] { notices += NoticeOnScreen(); };
  const int status = RunGuarded([] { RunLesson(); });
  KeyWaitObserver() = nullptr;
  // Out of keys (a d task repeated for ever) or a fatal stop on bad data: the
  // lesson did not run to its end, so its notices cannot be compared.
  if (status != -1) return 0;
  if (notices < always || notices > always + byShuffle) {
    std::fprintf(
        stderr,
        "the tutor showed %zu refusal notices; check predicted %zu (and %zu more by shuffle):\n",
        notices, always, byShuffle);
    for (const lessonc::Problem& p : report.problems)
      std::fprintf(stderr, "  %s\n", lessonc::FormatProblem(p, lessonc::Lang::En).c_str());
    Fail("lessonc check and the tutor disagree on a refusal");
  }
  return 0;
}
