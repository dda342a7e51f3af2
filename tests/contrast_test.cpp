// Contrast of every text colour the programs use, in both colour schemes. The
// colour pairs come from the programs' own screens: every headless snapshot of
// the golden-screen scripts (every lesson of the frozen course, the setup
// programs, a whole session), each cell that shows a letter or a digit, its
// ink and paper as palette values through the palette the program had set.
// The high-contrast scheme must give each pair at least 4.5 : 1 (WCAG AA for
// text); the table of both schemes is printed for the record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/frontends/palette.h"
#include "platform/textmode.h"

namespace {

namespace fs = std::filesystem;
using platform::palette::ContrastRatio;
using platform::palette::Ink;
using platform::palette::Paper;
using platform::palette::Scheme;

bool LetterOrDigit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}

struct Use {
  std::string where;  // the first snapshot and cell that shows it
  int cells = 0;
};
using Pair = std::pair<int, int>;  // ink and paper as palette values

// Every (ink, paper) pair that some snapshot under `dir` shows text in.
std::map<Pair, Use> TextColours(const fs::path& dir) {
  std::map<Pair, Use> pairs;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream txt(entry.path());
    std::ifstream bin(fs::path(entry.path()).replace_extension(".bin"), std::ios::binary);
    std::string cursor, header;
    if (!std::getline(txt, cursor) || !std::getline(txt, header) || !bin) continue;
    std::vector<char> mem(platform::kTextBytes);
    if (!bin.read(mem.data(), platform::kTextBytes)) continue;
    std::istringstream h(header);
    std::string word;
    bool blink = true;
    int palette[16] = {};
    while (h >> word) {
      if (word == "blink") {
        h >> word;
        blink = word == "on";
      } else if (word == "palette") {
        for (int& p : palette) h >> std::hex >> p >> std::dec;
      }
    }
    std::string line;
    for (int row = 0; row < platform::kRows && std::getline(txt, line); ++row) {
      const std::u32string glyphs = platform::Utf8ToCodePoints(line);
      for (int col = 0; col < platform::kCols && col < static_cast<int>(glyphs.size()); ++col) {
        if (!LetterOrDigit(glyphs[static_cast<size_t>(col)])) continue;
        const auto attr =
            static_cast<uint8_t>(mem[static_cast<size_t>((row * platform::kCols + col) * 2 + 1)]);
        const Pair p{palette[attr & 0x0F], palette[blink ? (attr >> 4) & 7 : attr >> 4]};
        Use& u = pairs[p];
        if (u.cells++ == 0)
          u.where = entry.path().parent_path().filename().string() + "/" +
                    entry.path().filename().string() + " row " + std::to_string(row) + " col " +
                    std::to_string(col);
      }
    }
  }
  return pairs;
}

TEST(Contrast, EveryTextColourOfTheProgramsIsReadableInHighContrast) {
  const fs::path out =
      fs::temp_directory_path() / ("contrast-screens-" + std::to_string(::getpid()));
  const std::string cmd = std::string("bash '") + TUTOR_SOURCE_DIR +
                          "/tests/golden/golden.sh' record '" + TUTOR_BIN_DIR + "' '" +
                          out.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::map<Pair, Use> pairs = TextColours(out);
  fs::remove_all(out);
  // The screens hold text in many colours: grey panels, the blue title band,
  // the cyan bar, typed answers, hints, wrong marks, the setup programs.
  ASSERT_GE(pairs.size(), 8u);

  int standardBelow = 0;
  std::printf("ink on paper   standard  high contrast  cells  first seen\n");
  for (const auto& [p, use] : pairs) {
    const auto ink = static_cast<uint8_t>(p.first), paper = static_cast<uint8_t>(p.second);
    const double standard =
        ContrastRatio(Ink(ink, Scheme::Standard), Paper(paper, Scheme::Standard));
    const double high =
        ContrastRatio(Ink(ink, Scheme::HighContrast), Paper(paper, Scheme::HighContrast));
    std::printf("%02X on %02X      %5.2f     %5.2f       %7d  %s\n", ink, paper, standard, high,
                use.cells, use.where.c_str());
    if (standard < 4.5) ++standardBelow;
    EXPECT_GE(high, 4.5) << std::hex << "ink " << p.first << " on paper " << p.second << std::dec
                         << " (first at " << use.where << ")";
  }
  // What the scheme is for: the adapter's colours leave some text below it
  // (typed answers, white on light grey, about 2.3 : 1).
  EXPECT_GT(standardBelow, 0);
  const double answers = ContrastRatio(Ink(0x3F, Scheme::Standard), Paper(0x07, Scheme::Standard));
  EXPECT_NEAR(answers, 2.32, 0.01);
}

TEST(Contrast, RatioOfKnownColours) {
  using platform::palette::Rgb;
  EXPECT_NEAR(ContrastRatio(Rgb{0, 0, 0}, Rgb{255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Rgb{255, 255, 255}, Rgb{0, 0, 0}), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Rgb{0x77, 0x77, 0x77}, Rgb{255, 255, 255}), 4.48, 0.01);
  EXPECT_NEAR(ContrastRatio(Rgb{10, 20, 30}, Rgb{10, 20, 30}), 1.0, 1e-9);
}

TEST(Contrast, SchemesDifferOnlyWhereTheHighContrastOneSetsColours) {
  for (int v = 0; v < 64; ++v) {
    const auto ega = static_cast<uint8_t>(v);
    EXPECT_EQ(Ink(ega, Scheme::Standard), platform::palette::Adapter(ega));
    EXPECT_EQ(Paper(ega, Scheme::Standard), platform::palette::Adapter(ega));
  }
  // Dark ink on light paper for the grey panels' text.
  EXPECT_EQ(Paper(0x07, Scheme::HighContrast), (platform::palette::Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_LT(platform::palette::Luminance(Ink(0x3F, Scheme::HighContrast)), 0.1);
}

}  // namespace
