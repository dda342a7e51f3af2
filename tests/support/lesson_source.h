// A lesson source for lessonc's tests, written in UTF-8 and turned into the
// CP866 lines lessonc reads, numbered from 1.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/cp866.h"
#include "tools/course_source.h"

inline lessonc::SourceFile FromUtf8(const std::string& name, const std::string& utf8) {
  lessonc::SourceFile f;
  f.path = name;
  size_t start = 0;
  int n = 0;
  while (start < utf8.size()) {
    size_t nl = utf8.find('\n', start);
    if (nl == std::string::npos) nl = utf8.size();
    std::string cp;
    EXPECT_TRUE(platform::Utf8ToCp866(utf8.substr(start, nl - start), cp));
    f.lines.push_back({++n, cp});
    start = nl + 1;
  }
  return f;
}
