// The line editors: typed keys are taken by scan code through one plane of the
// key table. Each returns the typed text, or "?" after Esc.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

std::string EditUpperLetters(uint16_t maxLen, std::string_view trailer);
std::string EditLetters(uint16_t maxLen, std::string_view trailer);
// `start` is the text the field holds when the editor opens, the cursor after it.
std::string EditName(uint16_t maxLen, std::string_view trailer, std::string_view start = {});
std::string EditSigns(uint16_t maxLen, std::string_view trailer);
// One join choice: "/" (joined; also Enter), " " (separate), "-" (hyphen), or "\x1B".
std::string ReadSignKey(std::string_view trailer);
