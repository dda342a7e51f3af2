// The exercises, one per kind of task; the main loop dispatches to them.
#pragma once
#include <cstdint>

// How a choice question runs: Q shuffles its answers, q keeps their order, I is
// the branch question (no number, no score; a right answer ends the lesson).
enum class ChoiceMode { Shuffled, InOrder, Branch };
// D checks the text once; d has it done again until it is right.
enum class PunctuationMode { Once, UntilRight };

void AnswerChoice(int16_t top, ChoiceMode mode);  // Q, q, I
void LetterEntry(int16_t& joinsCounter);          // W
void Punctuation(PunctuationMode mode);           // D, d
void SyllableChoice();                            // O
void ReadingText();                               // R
void ShowTextPage();                              // T
