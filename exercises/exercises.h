// The exercises, one per kind of task; the main loop dispatches to them.
#pragma once
#include <cstdint>

void AnswerChoice(int16_t top, int16_t mode);  // Q (mode 0), q (1), I (2)
void LetterEntry(int16_t& joinsCounter);       // W
void Punctuation(uint8_t mode);                // D (0), d (1)
void SyllableChoice();                         // O
void ReadingText();                            // R
void ShowTextPage();                           // T
