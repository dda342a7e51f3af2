// Whole-process timing of the codec against other LZHUF programs (lhasa reading
// the same stream as an -lh1- member, say): a bare stream in a file, decoded to
// standard output in blocks, or a file encoded to a bare stream.
//   lzhuf_stream d STREAM LENGTH > OUT
//   lzhuf_stream e IN > STREAM
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lessondata/lzhuf.h"

namespace {

bool ReadAll(const char* path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t block[1 << 16];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0)
    bytes.insert(bytes.end(), block, block + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

// The stream mapped as it lies in the file: no copy of it is made.
struct Mapped {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  bool Open(const char* path) {
    const int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return false;
    size = static_cast<size_t>(st.st_size);
    void* p = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
    close(fd);
    if (p == MAP_FAILED) return false;
    bytes = static_cast<const uint8_t*>(p);
    return true;
  }
};

int main(int argc, char** argv) {
  std::vector<uint8_t> in;
  Mapped stream;
  if (argc == 4 && std::strcmp(argv[1], "d") == 0 && stream.Open(argv[2])) {
    const size_t length = std::strtoull(argv[3], nullptr, 10);
    bool failed = false;
    const lzhuf::BlockSink sink{[](void* ctx, const uint8_t* b, size_t n) {
                                  while (n > 0) {
                                    const ssize_t w = write(1, b, n);
                                    if (w <= 0) {
                                      *static_cast<bool*>(ctx) = true;
                                      return;
                                    }
                                    b += w;
                                    n -= static_cast<size_t>(w);
                                  }
                                },
                                &failed};
    lzhuf::Decode(stream.bytes, stream.size, sink, length);
    return failed ? 1 : 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "e") == 0 && ReadAll(argv[2], in)) {
    const std::vector<uint8_t> s = lzhuf::Encode(in.data(), in.size());
    std::fwrite(s.data(), 1, s.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::fputs("usage: lzhuf_stream d STREAM LENGTH > OUT | lzhuf_stream e IN > STREAM\n", stderr);
  return 2;
}
