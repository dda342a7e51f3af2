// tutor-report: the results journals of a class merged into one CSV, JSON or
// HTML report for the teacher.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/program.h"
#include "report/outputs.h"
#include "report/records.h"
#include "safefile/safe_file.h"

#ifndef TUTOR_VERSION
#define TUTOR_VERSION "0.1.0"
#endif

namespace {

void Usage(FILE* out) {
  if (platform::RussianLocale()) {
    std::fputs(
        "Запуск: tutor-report [--format html|csv|json] [-o ФАЙЛ] [--class N] [--since ДАТА]\n"
        "                     [--until ДАТА] [--sep ЗНАК] ПАПКА|ФАЙЛ...\n"
        "Сводка результатов учеников из журналов tutor (*.jsonl во всех вложенных папках).\n\n"
        "  --format ВИД        csv (так и без ключа), html (лист класса) или json\n"
        "  -o ФАЙЛ             записать в ФАЙЛ, а не на стандартный вывод\n"
        "  --class N           только класс N (5-9)\n"
        "  --since ДАТА        только уроки, начатые не раньше ДАТЫ (ГГГГ-ММ-ДД)\n"
        "  --until ДАТА        только уроки, начатые не позже ДАТЫ (ГГГГ-ММ-ДД)\n"
        "  --sep ЗНАК          разделитель CSV: , (так и без ключа) или ;\n"
        "  --help, --version   эта справка; версия программы\n",
        out);
    return;
  }
  std::fputs(
      "Usage: tutor-report [--format html|csv|json] [-o FILE] [--class N] [--since DATE]\n"
      "                    [--until DATE] [--sep CHAR] DIR|FILE...\n"
      "Merges the tutor's results journals (*.jsonl under every folder given) into one report.\n\n"
      "  --format FORMAT     csv (the default), html (a sheet per class) or json\n"
      "  -o FILE             write to FILE instead of standard output\n"
      "  --class N           only class N (5-9)\n"
      "  --since DATE        only lessons started on DATE (YYYY-MM-DD) or later\n"
      "  --until DATE        only lessons started on DATE (YYYY-MM-DD) or earlier\n"
      "  --sep CHAR          the CSV separator: , (the default) or ;\n"
      "  --help, --version   this help; the program's version\n",
      out);
}

int UsageError(const std::string& english, const std::string& russian) {
  const bool ru = platform::RussianLocale();
  std::fprintf(stderr, "tutor-report: %s\n", (ru ? russian : english).c_str());
  std::fputs(ru ? "Справка: tutor-report --help\n" : "Try 'tutor-report --help'.\n", stderr);
  return 2;
}

bool IsDate(const std::string& s) {
  int64_t ignored;
  return s.size() == 10 && report::ParseIsoTime(s + "T00:00:00Z", ignored);
}

bool WriteAll(FILE* f, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string format = "csv", output, since, until;
  int classNumber = 0;
  char separator = ',';
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("tutor-report %s\n", TUTOR_VERSION);
      return 0;
    } else if (a == "--format" || a == "-o" || a == "--class" || a == "--since" || a == "--until" ||
               a == "--sep") {
      if (!value(v)) return UsageError(a + " needs a value", "после " + a + " нужно значение");
      if (a == "--format") {
        if (v != "csv" && v != "html" && v != "json")
          return UsageError("--format is csv, html or json, not '" + v + "'",
                            "--format: csv, html или json, а не '" + v + "'");
        format = v;
      } else if (a == "-o") {
        output = v;
      } else if (a == "--class") {
        if (v.size() != 1 || v[0] < '5' || v[0] > '9')
          return UsageError("--class is a class from 5 to 9, not '" + v + "'",
                            "--class: класс от 5 до 9, а не '" + v + "'");
        classNumber = v[0] - '0';
      } else if (a == "--sep") {
        if (v != "," && v != ";")
          return UsageError("--sep is ',' or ';', not '" + v + "'",
                            "--sep: ',' или ';', а не '" + v + "'");
        separator = v[0];
      } else {
        if (!IsDate(v))
          return UsageError(a + " needs a date YYYY-MM-DD, not '" + v + "'",
                            "после " + a + " нужна дата ГГГГ-ММ-ДД, а не '" + v + "'");
        (a == "--since" ? since : until) = v;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("unknown option '" + a + "'", "неизвестный ключ '" + a + "'");
    } else {
      paths.push_back(a);
    }
  }
  if (paths.empty())
    return UsageError("name the results folders or files", "укажите папки или файлы результатов");

  report::ReadResult read;
  const std::vector<std::string> files = report::JournalFiles(paths, read.warnings);
  report::ReadJournalFiles(files, read);
  for (const std::string& w : read.warnings) std::fprintf(stderr, "tutor-report: %s\n", w.c_str());
  if (read.records.empty()) {
    std::fprintf(stderr, "tutor-report: no results records found in %d files\n",
                 static_cast<int>(files.size()));
    return 1;
  }

  report::Filter filter{classNumber, since, until};
  const std::vector<report::Record> selected = report::Selected(std::move(read.records), filter);
  std::string text;
  if (format == "csv")
    text = report::Csv(selected, separator);
  else if (format == "json")
    text = report::JsonArray(selected);
  else
    text = report::Html(selected, report::HtmlFacts{read.filesRead, filter});

  if (output.empty()) {
    if (!WriteAll(stdout, text)) {
      std::fprintf(stderr, "tutor-report: cannot write to standard output\n");
      return 1;
    }
    return 0;
  }
  const safefile::Status status = safefile::ReplaceFile(output, text);
  if (!status.ok()) {
    std::fprintf(stderr, "tutor-report: %s\n", status.message.c_str());
    return 1;
  }
  return 0;
}
