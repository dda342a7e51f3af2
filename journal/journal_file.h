// The file of one run in the results folder. Its name is unique across the
// machines of a class writing into one shared folder in the same second (time,
// host, process, a random part), and it is created exclusively, so it never
// takes another run's file. Every record rewrites it whole through a scratch
// file (flushed, renamed over it, the folder flushed): a power cut at any
// moment leaves the file as it was before or after a record, never torn.
#pragma once
#include <string>

namespace journal {

struct FileError {
  int error = 0;        // errno; 0 when all went well
  std::string message;  // one line: what failed, on which path
};

class JournalFile {
 public:
  // Creates DIR (and its parents) when missing, then the run's file in it.
  FileError Open(const std::string& dir, const std::string& host);
  FileError Append(const std::string& line);
  const std::string& path() const { return path_; }
  bool empty() const { return content_.empty(); }
  bool open() const { return !path_.empty(); }

 private:
  std::string path_;
  std::string content_;
};

// "20261221-090500_pc-12_4242_1f3a9c07.jsonl"; the host is cut to letters,
// digits, "-" and "." so that any file system takes the name.
std::string JournalFileName(long long unixSeconds, const std::string& host, long pid,
                            unsigned random);

}  // namespace journal
