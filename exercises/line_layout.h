// The final layout of a punctuation text: a line justified or centred within a
// width, and a shown screen row turned into its new layout in place, so that
// every character keeps the colour its answer was given.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Trailing blanks removed, then every run of blanks widened by one, pass after
// pass from the left, until the text is exactly `width` long. A text with no
// blank, or already that long, comes back without its trailing blanks.
std::string JustifyLine(std::string_view text, int width);

// (width - length) div 2 blanks in front of the text (none when not positive).
std::string CenterLine(std::string_view text, int width);

// Turns screen row `row`, from column `column`, into `text` by inserting blank
// cells where the row and the text differ; cells move with their attributes.
void MorphLine(int16_t column, int16_t row, std::string_view text);
