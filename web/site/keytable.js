// The key table russ_key.tab as the browser keeps it, and the check that it
// still lets every letter be typed.
//
// The table has three planes of 256 bytes indexed by scan code: signs,
// capitals, small letters; 7Eh marks a key that stands for nothing there.
// The tutor types a capital from the capital plane and a small letter from
// the small plane, but only on a key whose capital plane holds a letter.
import { getItem, setItem, removeItem, bytesToBase64, base64ToBytes } from "./storage.js";

export const TABLE = "russ_key.tab";
export const TABLE_BYTES = 768;
const STORE_KEY = "russtutor.russ_key.tab";
const CAPITALS = 256, SMALLS = 512, NO_CHAR = 0x7e;

// The tutor's alphabet as the letters program sets it up: 32 letters, CP866.
const CAPITAL_CODES = [];
const SMALL_CODES = [];
for (let i = 0; i < 32; ++i) {
  CAPITAL_CODES.push(0x80 + i);
  SMALL_CODES.push(i < 16 ? 0xa0 + i : 0xe0 + i - 16);
}
const capitalText = (i) => String.fromCharCode(0x410 + i);
const smallText = (i) => String.fromCharCode(0x430 + i);

export function storedTable() {
  const b64 = getItem(STORE_KEY);
  if (!b64) return null;
  try {
    const bytes = base64ToBytes(b64);
    return bytes.length === TABLE_BYTES ? bytes : null;
  } catch (e) {
    return null;
  }
}

export function storeTable(bytes) { return setItem(STORE_KEY, bytesToBase64(bytes)); }
export function forgetTable() { removeItem(STORE_KEY); }

// The letters no key types with this table: { capitals: "АБ", smalls: "в" }.
export function untypeableLetters(table) {
  const capitals = [], smalls = [];
  CAPITAL_CODES.forEach((code, i) => {
    let found = false;
    for (let scan = 1; scan < 256 && !found; ++scan) found = table[CAPITALS + scan] === code;
    if (!found) capitals.push(capitalText(i));
  });
  SMALL_CODES.forEach((code, i) => {
    let found = false;
    for (let scan = 1; scan < 256 && !found; ++scan)
      found = table[SMALLS + scan] === code && table[CAPITALS + scan] !== NO_CHAR;
    if (!found) smalls.push(smallText(i));
  });
  return { capitals: capitals.join(""), smalls: smalls.join("") };
}

// A Russian sentence naming the untypeable letters, or "" when all are there.
export function describeUntypeable(table) {
  const { capitals, smalls } = untypeableLetters(table);
  const parts = [];
  if (smalls) parts.push("строчные " + Array.from(smalls).join(" "));
  if (capitals) parts.push("заглавные " + Array.from(capitals).join(" "));
  return parts.length ? "С этой таблицей клавиш не набираются буквы: " + parts.join("; ") + "." : "";
}

export function saveFile(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type: type || "application/octet-stream" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
