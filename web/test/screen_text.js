// Reading the program's text memory (4000 bytes, character then attribute) in
// the browser tests: the CP866 codes of the Russian letters they look for.
"use strict";

function cp866(text) {
  return Array.from(text, (ch) => {
    const c = ch.codePointAt(0);
    if (c < 0x80) return c;
    if (c >= 0x410 && c <= 0x42f) return 0x80 + c - 0x410;
    if (c >= 0x430 && c <= 0x43f) return 0xa0 + c - 0x430;
    if (c >= 0x440 && c <= 0x44f) return 0xe0 + c - 0x440;
    throw new Error("no CP866 for " + ch);
  });
}

// Does the screen show `text` anywhere?
function screenHas(mem, text) {
  const want = cp866(text);
  for (let i = 0; i + 2 * want.length <= mem.length; i += 2)
    if (want.every((c, k) => mem[i + 2 * k] === c)) return true;
  return false;
}

// The characters of `length` cells from row and column (0-based).
function rowText(mem, row, col, length) {
  return Array.from({ length }, (_, k) => mem[(row * 80 + col + k) * 2]);
}

module.exports = { cp866, screenHas, rowText };
