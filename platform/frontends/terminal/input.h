// The terminal's keys into the BIOS buffer: read through ncursesw's decoder,
// or, where the terminal speaks the kitty keyboard protocol, straight from
// standard input through our own decoder (with the time-out that tells a lone
// Esc from the start of a sequence).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/frontends/terminal/keys.h"

namespace platform::terminal {

class KeyInput {
 public:
  // `full` runs when a key finds the BIOS buffer full (the PC beeps).
  explicit KeyInput(std::function<void()> full) : full_(std::move(full)) {}

  void SetKitty(bool on) { kitty_ = on; }
  bool Kitty() const { return kitty_; }
  void SetEscDelay(int ms) { escDelayMs_ = ms; }
  int EscDelay() const { return escDelayMs_; }

  // Milliseconds a wait may last before an unfinished sequence must be
  // decided (0: now); -1 when nothing is pending.
  int PendingTimeoutMs(uint64_t nowUs) const;
  // Reads the keys that came and hands them to the machine; gives how many
  // bytes or keys were read (0: standard input had nothing after all).
  int Read(uint64_t nowUs);
  // A wait ended with nothing new: an unfinished sequence whose time is up
  // is decided (a lone Esc is the Esc key).
  void WaitEnded(uint64_t nowUs);

 private:
  int ReadKitty(uint64_t nowUs);
  int ReadCurses();
  void DecodeKitty(bool final);
  void Deliver(KeyMeaning meaning, const BiosKey& key);

  std::function<void()> full_;
  bool kitty_ = false;  // keys come by the kitty keyboard protocol
  int escDelayMs_ = 40;
  std::string pending_;  // bytes of a key sequence not yet complete
  uint64_t pendingSinceUs_ = 0;
};

// With the kitty protocol Ctrl+C, Ctrl+\ and Ctrl+Z come as key sequences,
// not as the bytes the terminal driver turns into signals: sends the signal
// the driver would have sent for `key` under the program's terminal modes,
// to the same process group. False when the key is no such key.
bool SendSignalOfKey(const BiosKey& key);

}  // namespace platform::terminal
