// The terminal's key decoders on any input: the kitty keyboard protocol parser
// over a byte stream (it must use up every byte, never more than it has, and a
// key it gives is a key of the PC keyboard), and the ncurses key mapping for
// any key code or character with any key name.
#include <string>
#include <string_view>

#include "fuzz/fuzz_machine.h"
#include "platform/frontends/terminal/keys.h"
#include "platform/frontends/terminal/kitty.h"

namespace {

using platform::terminal::BiosKey;
using platform::terminal::KeyMeaning;

void CheckKey(KeyMeaning m, const BiosKey& k) {
  if (m == KeyMeaning::Key) fuzzing::FuzzCheck(k.scan != 0 || k.ascii != 0, "a key that is no key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    // ncurses: value, key-code flag and a name from the input.
    if (all.size() < 4) return 0;
    const uint32_t value = static_cast<uint8_t>(all[0]) | static_cast<uint8_t>(all[1]) << 8 |
                           static_cast<uint32_t>(static_cast<uint8_t>(all[2])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(all[3]) & 0x1F) << 24;
    const std::string name(all.substr(4));
    BiosKey k;
    const KeyMeaning m = platform::terminal::DecodeKey((data[0] & 2) != 0, value, name.c_str(), k);
    CheckKey(m, k);
    return 0;
  }
  // kitty: the stream as it comes, in pieces, then with nothing more to come.
  const bool final = (data[0] & 2) != 0;
  std::string_view rest = all;
  int rounds = 0;
  while (!rest.empty()) {
    fuzzing::FuzzCheck(++rounds <= static_cast<int>(all.size()) + 1, "the decoder went round");
    KeyMeaning m = KeyMeaning::None;
    BiosKey k;
    const size_t used = platform::terminal::DecodeKittyInput(rest, final, m, k);
    fuzzing::FuzzCheck(used <= rest.size(), "the decoder used more bytes than it had");
    if (used == 0) {
      fuzzing::FuzzCheck(!final, "with nothing more to come the decoder took nothing");
      break;
    }
    CheckKey(m, k);
    rest.remove_prefix(used);
  }
  return 0;
}
