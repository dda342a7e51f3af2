// tutor-report over a school year of a large school: 100,000 records in 1,000
// run files (classes 5-9, 150 pupils, 40 lessons each). Prints the time of
// each step and of the whole report, and the peak memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "report/outputs.h"
#include "report/records.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 1000, kRecordsPerFile = 100;

std::string Two(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path dir = fs::temp_directory_path() / ("tutor-report-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const char* surnames[] = {"Иванов", "Петрова", "Семёнова", "Кузнецов", "Орлова", "Смирнов"};
    const char* names[] = {"Петя", "Алёна", "Миша", "Оля", "Саша", "Катя", "Ваня", "Даша"};
    for (int f = 0; f < kFiles; ++f) {
      std::ofstream out(dir / ("run-" + std::to_string(f) + ".jsonl"));
      const int cls = 5 + f % 5;
      const int pupil = f % 150;
      for (int i = 0; i < kRecordsPerFile; ++i) {
        const int day = 1 + (f + i) % 28, month = 1 + (f / 90) % 12, minute = i % 50;
        const std::string date = "2026-" + Two(month) + "-" + Two(day) + "T10:";
        const int mark = 1 + (f * 7 + i * 3) % 5;
        out << "{\"surname\":\"" << surnames[pupil % 6] << pupil << "\",\"name\":\""
            << names[pupil % 8] << "\",\"pupil\":\"" << surnames[pupil % 6] << pupil << " "
            << names[pupil % 8] << "\",\"class\":" << cls << ",\"lesson\":\"Урок номер " << (i % 40)
            << " для класса " << cls << "\",\"menu\":[\"Русский язык, " << cls
            << " класс\",\"Орфография\"],\"started\":\"" << date << Two(minute)
            << ":00+03:00\",\"finished\":\"" << date << Two(minute + 9)
            << ":30+03:00\",\"questions\":[5,4],\"letters\":[12,9],\"signs\":[0,0],"
               "\"joins\":[3,2],\"mark\":"
            << (i % 17 == 0 ? "null" : std::to_string(mark))
            << ",\"gave_up\":" << (i % 17 == 0 ? "true" : "false") << ",\"host\":\"pc-" << (f % 30)
            << "\",\"version\":1,\"program\":\"tutor 0.1.0\"}\n";
      }
    }
    return dir;
  }();
  return folder;
}

report::ReadResult ReadAll() {
  report::ReadResult read;
  std::vector<std::string> warnings;
  report::ReadJournalFiles(report::JournalFiles({Folder().string()}, warnings), read);
  return read;
}

void PeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReadAndParse(benchmark::State& state) {
  for (auto _ : state) {
    report::ReadResult read = ReadAll();
    if (read.records.size() != static_cast<size_t>(kFiles * kRecordsPerFile))
      state.SkipWithError("records missing");
    benchmark::DoNotOptimize(read.records.data());
  }
  PeakMemory(state);
}

void BM_WholeReport(benchmark::State& state, const char* format) {
  for (auto _ : state) {
    report::ReadResult read = ReadAll();
    const std::vector<report::Record> selected = report::Selected(std::move(read.records), {});
    std::string text = std::string(format) == "csv" ? report::Csv(selected, ',')
                       : std::string(format) == "json"
                           ? report::JsonArray(selected)
                           : report::Html(selected, {read.filesRead, {}});
    benchmark::DoNotOptimize(text.data());
    state.counters["output_MB"] = static_cast<double>(text.size()) / 1e6;
  }
  PeakMemory(state);
}

}  // namespace

BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_WholeReport, csv, "csv")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_WholeReport, html, "html")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_WholeReport, json, "json")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Folder();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
