// Physical keys (KeyboardEvent.code) as the scan codes a PC keyboard sends.
// The code names the place of the key, not what the pupil's layout prints on
// it, so the tutor's key table works whatever layout the system is set to.
export const TUTOR_SCAN_CODES = (() => {
  const m = {
    Escape: 0x01, Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f,
    BracketLeft: 0x1a, BracketRight: 0x1b, Enter: 0x1c,
    Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, Backslash: 0x2b,
    Comma: 0x33, Period: 0x34, Slash: 0x35, Space: 0x39, IntlBackslash: 0x56,
    F11: 0x85, F12: 0x86,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4b, ArrowRight: 0x4d,
    End: 0x4f, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
    Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, NumpadSubtract: 0x4a,
    Numpad4: 0x4b, Numpad5: 0x4c, Numpad6: 0x4d, NumpadAdd: 0x4e,
    Numpad1: 0x4f, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53,
    NumpadEnter: 0x1c, NumpadDivide: 0x35, NumpadMultiply: 0x37,
  };
  "1234567890".split("").forEach((d, i) => { m["Digit" + d] = 0x02 + i; });
  const rows = [["QWERTYUIOP", 0x10], ["ASDFGHJKL", 0x1e], ["ZXCVBNM", 0x2c]];
  for (const [letters, first] of rows)
    letters.split("").forEach((c, i) => { m["Key" + c] = first + i; });
  for (let f = 1; f <= 10; ++f) m["F" + f] = 0x3a + f;
  return m;
})();

// Modifier bits as the program's front end reads them.
export const TUTOR_MOD = { shiftRight: 1, shiftLeft: 2, ctrl: 4, alt: 8 };

// The character a key event types, as a Unicode code point (0 for none:
// named keys such as "Enter" or "ArrowUp", dead keys, composing input).
export function tutorKeyText(event) {
  if (event.isComposing) return 0;
  const chars = Array.from(event.key || "");
  return chars.length === 1 ? chars[0].codePointAt(0) : 0;
}
