// The right answers of a lesson as a key script for the headless tutor: every
// page turned, every task answered right, the way a pupil answers it (arrows
// and Enter for choices, letters and signs through the key table, Space for the
// marks of a text). Shuffled tasks are answered in the order the tutor shows
// them for the run's --seed, drawn through the exercises' own shuffles.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/key_table_layout.h"
#include "tools/course_source.h"

namespace lessonc {

// russ_key.tab: the sign, capital and small planes, indexed by scan code.
using KeyTable = std::array<uint8_t, kKeyTableBytes>;
bool ReadKeyTable(const std::string& path, KeyTable& table, std::string& error);

struct AnswerKeyOptions {
  uint64_t seed = 1;   // the tutor's --seed
  int nameLength = 9;  // the pupil's name as the tutor shows it ("Incognito")
};

struct AnswerKeys {
  std::string script;  // one key per line; a comment names the task before its keys
  // "file:line: ..." for every expected answer no key gives (the keys then
  // answer as near as they can, and the lesson is not done right).
  std::vector<std::string> untypable;
};

// The keys from the lesson's first directive to its end, the closing grading
// screen included. `@I` is answered with its first answer that goes on, so that
// every task of the lesson is walked.
AnswerKeys RightAnswerKeys(const SourceFile& lesson, const KeyTable& table,
                           const AnswerKeyOptions& options);

}  // namespace lessonc
