// The menu tree of a class: read from the menu file's section, walked by the
// pupil with the arrow keys down to a lesson.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dosmem.h"

constexpr int kMenuCount = 30;
constexpr int kMenuLines = 24;
constexpr int32_t kNoValue = -1;
constexpr int32_t kLessonBase = 10000;  // lesson values are offset + 10000
constexpr int32_t kBackValue = -10002;  // Esc in the root menu
constexpr int kMaxOpenMenus = 11;       // each open menu holds one saved screen

struct MenuLine {
  std::string text;          // at most 100 characters
  int32_t value = kNoValue;  // -1 none, 0-9999 submenu, 10000+ lesson offset + 10000
};

struct Menu {
  MenuLine lines[kMenuLines + 1];  // lines 1..count; [0] unused
  int16_t count = 0;               // the end mark follows line `count`
  int16_t separator = 0;           // position of the "$" line, 0 when there is none
  bool defined = false;
};

struct MenuTree {
  Menu menus[kMenuCount];
};

MenuTree& Menus();
// Lines 1..20 of every menu lose their value (before each class choice).
void ResetMenuValues();

// The standard number conversion: leading blanks, an optional sign, decimal
// digits or "$" and hexadecimal digits, nothing after them. False when invalid.
bool ParseNumber(std::string_view text, int32_t& value);

// Builds the tree from the lesson script now loaded (the menu file's section).
void BuildMenuTree();
// Loads the menu file of the class and builds the tree; a missing file ends the
// program with "Нету <file>!". What it allocates lives in the heap scope it
// returns, until FreeMenuTexts ends it (or the scope goes out of its C++ scope).
[[nodiscard]] platform::HeapScope LoadMenuTree();
// The tree as at program start: no menus.
void ResetMenuTree();
// Drops the menu lines' texts and ends the heap scope LoadMenuTree returned.
void FreeMenuTexts(platform::HeapScope texts);
int32_t WalkMenuTree();
bool MenuPopup(int16_t menu, int16_t x, int16_t y, int16_t& cursor);
int16_t MenuWidth(const Menu& menu);
// The lines above a menu's "$" line, joined by blanks ("" when it has none).
std::string MenuTitle(const Menu& menu);
