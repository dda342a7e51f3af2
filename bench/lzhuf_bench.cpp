// LZHUF throughput and compression on Russian lesson text (CP866, CR LF): a
// lesson-sized text of about 30 KB and a 10 MB corpus, both made from the
// course sources. Prints MB/s (10^6 bytes) and the output size in per cent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lessondata/lzhuf.h"
#include "platform/cp866.h"

namespace {

// Every line of every lesson and menu source, converted as lessonc converts them.
std::vector<std::string> CourseLines() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(TUTOR_SOURCE_DIR "/course")) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".les" || ext == ".txt")) files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string utf8;
    while (std::getline(in, utf8)) {
      if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
      std::string cp;
      if (platform::Utf8ToCp866(utf8, cp)) lines.push_back(cp);
    }
  }
  return lines;
}

// More text of the same make: the course's line shapes (directives, markers,
// indents kept) filled with words chained as they follow each other in the
// course, so letters and words recur as in lessons but whole lines rarely do.
class LessonTextMaker {
 public:
  explicit LessonTextMaker(const std::vector<std::string>& lines) : lines_(lines), rng_(866) {
    std::string prev;
    for (const std::string& l : lines) {
      std::istringstream words(l);
      std::string w;
      while (words >> w) {
        follow_[prev].push_back(w);
        prev = w;
        all_.push_back(w);
      }
    }
  }
  void Append(std::string& out, size_t target) {
    while (out.size() < target) {
      const std::string& shape = lines_[next_++ % lines_.size()];
      if (shape.empty() || shape[0] == '@' || shape[0] == '$' || shape[0] == '#' ||
          shape[0] == '[') {
        out += shape;
      } else {
        const size_t lead = shape.find_first_not_of(" +-");
        out += shape.substr(0, lead == std::string::npos ? shape.size() : lead);
        const size_t words = 1 + std::count(shape.begin(), shape.end(), ' ');
        std::string w = all_[rng_() % all_.size()];
        for (size_t k = 0; k < words; ++k) {
          out += (k ? " " : "") + w;
          auto f = follow_.find(w);
          w = (f == follow_.end() || f->second.empty()) ? all_[rng_() % all_.size()]
                                                        : f->second[rng_() % f->second.size()];
        }
      }
      out += "\r\n";
    }
    out.resize(target);
  }

 private:
  std::vector<std::string> lines_;
  std::map<std::string, std::vector<std::string>> follow_;
  std::vector<std::string> all_;
  std::mt19937 rng_;
  size_t next_ = 0;
};

struct Texts {
  std::string lesson;  // the course as it stands, topped up to 30 000 bytes
  std::string corpus;  // 10 000 000 bytes
  Texts() {
    const std::vector<std::string> lines = CourseLines();
    for (const std::string& l : lines) lesson += l + "\r\n";
    LessonTextMaker maker(lines);
    if (lesson.size() > 30000) lesson.resize(30000);
    maker.Append(lesson, 30000);
    corpus = lesson;
    maker.Append(corpus, 10000000);
  }
};

const Texts& TheTexts() {
  static const Texts t;
  return t;
}

const std::string& Pick(int which) {
  return which == 0 ? TheTexts().lesson : TheTexts().corpus;
}
const char* Name(int which) {
  return which == 0 ? "lesson 30 KB" : "corpus 10 MB";
}

void Report(benchmark::State& state, size_t in, size_t out) {
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(in) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.counters["out_%"] = 100.0 * static_cast<double>(out) / static_cast<double>(in);
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}

void BM_Encode(benchmark::State& state) {
  const std::string& t = Pick(static_cast<int>(state.range(0)));
  std::vector<uint8_t> s;
  for (auto _ : state) {
    s = lzhuf::Encode(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    benchmark::DoNotOptimize(s.data());
  }
  Report(state, t.size(), s.size());
}

void BM_Decode(benchmark::State& state) {
  const std::string& t = Pick(static_cast<int>(state.range(0)));
  const std::vector<uint8_t> s =
      lzhuf::Encode(reinterpret_cast<const uint8_t*>(t.data()), t.size());
  std::vector<uint8_t> out(t.size());
  for (auto _ : state) {
    lzhuf::Decode(s.data(), s.size(), out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  if (std::string(out.begin(), out.end()) != t) state.SkipWithError("decoded text differs");
  Report(state, t.size(), s.size());
}

// The classic greedy parse, for the compression it reaches (slow: exhaustive).
void BM_EncodeGreedyReference(benchmark::State& state) {
  const std::string& t = Pick(0);
  std::vector<uint8_t> s;
  for (auto _ : state) {
    s = lzhuf::EncodeGreedyReference(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    benchmark::DoNotOptimize(s.data());
  }
  Report(state, t.size(), s.size());
}

}  // namespace

BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeGreedyReference)->Arg(0)->Unit(benchmark::kMillisecond);

// LZHUF_BENCH_TEXTS=DIR writes the two texts into DIR (lesson.txt, corpus.txt), so
// that other LZHUF coders can be timed on the very same input beside this one.
int main(int argc, char** argv) {
  if (const char* dir = std::getenv("LZHUF_BENCH_TEXTS")) {
    std::ofstream(std::string(dir) + "/lesson.txt", std::ios::binary) << TheTexts().lesson;
    std::ofstream(std::string(dir) + "/corpus.txt", std::ios::binary) << TheTexts().corpus;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
