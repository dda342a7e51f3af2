// The final layout of a punctuation text: justifying, centring, and turning a
// shown row into its new layout with the colours kept.
#include "exercises/line_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercises/typing_common.h"
#include "platform/textmode.h"
#include "tests/support/test_support.h"

namespace {

struct FitCase {
  const char* text;
  int width;
  const char* expected;
};

class Justify : public ::testing::TestWithParam<FitCase> {};

TEST_P(Justify, WidensRunsOfBlanksFromTheLeft) {
  const FitCase& k = GetParam();
  EXPECT_EQ(JustifyLine(k.text, k.width), k.expected) << '"' << k.text << "\" to " << k.width;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Justify,
    ::testing::Values(FitCase{"abc", 10, "abc"},        // no blank: nothing to widen
                      FitCase{"abc   ", 10, "abc"},     // ... but trailing blanks go
                      FitCase{"ab cd", 5, "ab cd"},     // already as wide
                      FitCase{"ab cd   ", 5, "ab cd"},  // as wide once the trailing blanks are gone
                      FitCase{"ab cd efg", 4, "ab cd efg"},  // longer than the width
                      FitCase{"ab cd", 7, "ab   cd"},        // one run, two passes
                      FitCase{"a b c", 6, "a  b c"},         // the left run first
                      FitCase{"a b c", 7, "a  b  c"},        // one pass over both runs
                      FitCase{"a b c", 9, "a   b   c"},      // two passes
                      FitCase{"a b c", 8, "a   b  c"},       // the second pass stops half-way
                      FitCase{"ab  cd", 8, "ab    cd"},      // a wide run grows by one per pass
                      FitCase{" a b", 6, "  a  b"},          // a leading run counts as a run
                      FitCase{"x, y", 10, "x,       y"},     // a single run takes all
                      FitCase{"", 5, ""}));

class Center : public ::testing::TestWithParam<FitCase> {};

TEST_P(Center, PutsHalfTheRoomInFront) {
  const FitCase& k = GetParam();
  EXPECT_EQ(CenterLine(k.text, k.width), k.expected) << '"' << k.text << "\" in " << k.width;
}

INSTANTIATE_TEST_SUITE_P(Cases, Center,
                         ::testing::Values(FitCase{"abc", 9, "   abc"}, FitCase{"abc", 8, "  abc"},
                                           FitCase{"abc", 4, "abc"}, FitCase{"abc", 3, "abc"},
                                           FitCase{"abcd", 2, "abcd"}, FitCase{"", 4, "  "},
                                           FitCase{"a b ", 10, "   a b "}));

TEST(Justify, NeverLongerThanATextHolds) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += "ab ";
  EXPECT_EQ(JustifyLine(words, 1000).size(), 255u);
  EXPECT_EQ(CenterLine(std::string(250, 'x'), 1000).size(), 255u);
}

// A row shown from column `col`: characters and one attribute per character.
void Show(int row, int col, const std::string& chars, const std::vector<uint8_t>& attrs) {
  for (size_t i = 0; i < chars.size(); ++i)
    platform::PutCell(row, col + static_cast<int>(i), static_cast<uint8_t>(chars[i]), attrs[i]);
}

std::string RowChars(int row, int col, int n) {
  return testing_support::RowBytes(row, col, n);
}
std::vector<uint8_t> RowAttrs(int row, int col, int n) {
  std::vector<uint8_t> a;
  for (int c = col; c < col + n; ++c) a.push_back(platform::CellAttr(row, c));
  return a;
}

struct MorphCase {
  const char* name;
  int col;
  std::string shown;
  std::vector<uint8_t> attrs;
  std::string text;
  std::string after;  // the row from `col` afterwards
  std::vector<uint8_t> afterAttrs;
};

void PrintTo(const MorphCase& k, std::ostream* os) {
  *os << k.name;
}

class Morph : public ::testing::TestWithParam<MorphCase> {};

TEST_P(Morph, InsertsBlankCellsAndKeepsColours) {
  const MorphCase& k = GetParam();
  testing_support::FreshMachine();
  for (int c = 0; c < 80; ++c) platform::PutCell(5, c, 'x', 0x09);
  Show(5, k.col, k.shown, k.attrs);
  MorphLine(static_cast<int16_t>(k.col), 5, k.text);
  const int n = static_cast<int>(k.after.size());
  EXPECT_EQ(RowChars(5, k.col, n), k.after);
  EXPECT_EQ(RowAttrs(5, k.col, n), k.afterAttrs);
  if (k.col > 0) {
    EXPECT_EQ(platform::CellChar(5, k.col - 1), 'x');  // left of the row untouched
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Morph,
    ::testing::Values(
        // One blank more in the middle: the cells after it move right with their
        // colours, and the cell after the text's end is pushed out.
        MorphCase{
            "middle", 10, "ab cd", {1, 2, 3, 4, 5}, "ab  cd", "ab  cdx", {1, 2, 3, 4, 4, 5, 9}},
        // An indent: the new blanks take the colour of the first character.
        MorphCase{
            "indent", 10, "ab", {0x23, 0x20}, "  ab", "  abxx", {0x23, 0x23, 0x23, 0x20, 9, 9}},
        MorphCase{"same", 10, "a b", {1, 2, 3}, "a b", "a bx", {1, 2, 3, 9}},
        // Centring and justifying at once, the coloured answers moving along.
        MorphCase{"both",
                  0,
                  "x, y.",
                  {0x20, 0x23, 0x20, 0x20, 0x25},
                  "  x,  y.",
                  "  x,  y.x",
                  {0x20, 0x20, 0x20, 0x23, 0x20, 0x20, 0x20, 0x25, 9}},
        // At the right edge nothing is written past column 79.
        MorphCase{"edge", 77, "a b", {1, 2, 3}, "a  b", "a  ", {1, 2, 3}}));

TEST(HintTexts, EachCoversExactlyOneRow) {
  for (const std::string& hint :
       {typing::LetterHelpRow23(), typing::LetterHelpRow24(), typing::LetterEntryJoinHelp(),
        typing::PunctuationJoinHelp(), typing::SignHelp()}) {
    size_t cells = 0;
    for (char c : hint) cells += c != '~';
    EXPECT_EQ(cells, 80u) << hint;
  }
}

}  // namespace
