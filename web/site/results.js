// The results of the lessons done in this browser: each record the tutor
// hands over (one JSON line, the same line its results journal writes to a
// .jsonl file) is kept in IndexedDB, so reloads and closed tabs lose nothing.
// The teacher page downloads them as a .jsonl file for tutor-report, or as a
// CSV for a spreadsheet, and clears them.
import { db, STORES } from "./storage.js";

// While a lesson is in progress, leaving the page asks first.
let lessonInProgress = false;
window.addEventListener("beforeunload", (e) => {
  if (!lessonInProgress) return;
  e.preventDefault();
  e.returnValue = "";
});

// For the pupil page: { record(line), lesson(inProgress) } to hand to the program.
export function keepResults({ onFailure }) {
  return {
    record(line) {
      lessonInProgress = false;
      db.add(STORES.results, { line, kept: new Date().toISOString() }).catch((e) => {
        if (onFailure) onFailure("Результат урока не удалось сохранить в браузере: " + e.message);
      });
    },
    lesson(inProgress) { lessonInProgress = inProgress; },
  };
}

// The kept lines, oldest first.
export async function keptLines() {
  return (await db.getAll(STORES.results)).map((r) => r.line);
}

export function clearResults() { return db.clear(STORES.results); }

export function jsonlText(lines) { return lines.map((l) => l + "\n").join(""); }

const KEYS = ["surname", "name", "pupil", "class", "lesson", "menu", "started", "finished",
              "questions", "letters", "signs", "joins", "mark", "gave_up", "host", "version"];
const PAIRS = new Set(["questions", "letters", "signs", "joins"]);

// As tutor-report writes CSV: a field with the separator, a quote or a line
// end is quoted, its quotes doubled.
function csvField(value, sep) {
  const s = value === null || value === undefined ? "" : String(value);
  return s.includes(sep) || /["\r\n]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s;
}

// The CSV of tutor-report: one row a record, the counters split into _given
// and _right, the menu path joined by " / "; UTF-8 with a byte-order mark so
// that spreadsheets read the Cyrillic right. Lines that are no JSON are left out.
export function csvText(lines, sep = ",") {
  const header = [];
  for (const k of KEYS) {
    if (PAIRS.has(k)) header.push(k + "_given", k + "_right");
    else header.push(k);
  }
  const rows = [header.join(sep)];
  for (const line of lines) {
    let r;
    try {
      r = JSON.parse(line);
    } catch (e) {
      continue;
    }
    const cells = [];
    for (const k of KEYS) {
      if (PAIRS.has(k)) {
        const [given, right] = Array.isArray(r[k]) ? r[k] : [null, null];
        cells.push(csvField(given, sep), csvField(right, sep));
      } else if (k === "menu") {
        cells.push(csvField(Array.isArray(r.menu) ? r.menu.join(" / ") : r.menu, sep));
      } else {
        cells.push(csvField(r[k], sep));
      }
    }
    rows.push(cells.join(sep));
  }
  return "\ufeff" + rows.map((row) => row + "\r\n").join("");
}

// A file name that does not clash with another browser's download of the
// same minute in one shared folder.
export function resultsFileName(ext) {
  const d = new Date();
  const two = (n) => String(n).padStart(2, "0");
  const stamp = `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}`;
  const random = Array.from(crypto.getRandomValues(new Uint8Array(3)), (b) => b.toString(16).padStart(2, "0")).join("");
  return `results-${stamp}-${random}.${ext}`;
}
