// Snapshots of the machine's screen: the 4000 bytes of text memory and a text
// view (cursor, video state, characters as UTF-8, attributes as hex).
#pragma once
#include <string>

namespace platform {

std::string SnapshotHeader();  // the two header lines of NNNN.txt, each ending in '\n'
std::string SnapshotText();    // the whole NNNN.txt
bool WriteSnapshot(const std::string& dir, int number);  // NNNN.bin and NNNN.txt

}  // namespace platform
