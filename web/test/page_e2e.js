// End-to-end test of the page: the folder served on 127.0.0.1, headless
// Chromium typing through the DevTools protocol (key events that carry the
// physical key, as a real keyboard gives them), and every screen the page
// shows checked against the headless front end's snapshots of the same keys.
//
//   node page_e2e.js SITE_DIR TUTOR_BIN_DIR WORK_DIR
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");
const { chromium } = require("playwright-core");
const classroom = require("./classroom_e2e.js");

const [siteDir, binDir, workDir] = process.argv.slice(2).map((p) => path.resolve(p));
const SEED = 7;

// ---- the keys: each burst is typed when the program waits for a key ----
// A key: [code, key, shift]. Cyrillic letters sit on their physical keys of
// the standard Russian layout; `key` is what that layout types.
const RU = {};
[["йцукенгшщзхъ", "QWERTYUIOP", "BracketLeft", "BracketRight"],
 ["фывапролджэ", "ASDFGHJKL", "Semicolon", "Quote"],
 ["ячсмитьбю", "ZXCVBNM", "Comma", "Period"]].forEach(([ru, latin, ...more]) => {
  const codes = [...Array.from(latin, (c) => "Key" + c), ...more];
  Array.from(ru).forEach((ch, i) => { RU[ch] = codes[i]; });
});
RU["ё"] = "Backquote";
function letters(text) {
  return Array.from(text).map((ch) => {
    const lower = ch.toLowerCase();
    if (!(lower in RU)) throw new Error("no key for " + ch);
    return [RU[lower], ch, ch !== lower];
  });
}
const named = (name) => [name, { Space: " " }[name] || name, false];
const KEY_NAMES = { Enter: "Enter", Space: "Space", ArrowDown: "Down", ArrowUp: "Up",
                    ArrowRight: "Right", ArrowLeft: "Left" };
const bursts = [
  [named("Space")],                                // ends the title
  [...letters("Петров"), named("Enter")],          // surname
  [...letters("Петя"), named("Enter")],            // first name
  [named("Enter")],                                // class 5
  [named("Enter")],                                // the test course's lesson
  [named("Enter")],                                // past its text page
  [named("ArrowDown"), named("Enter")],            // the right answer to the first question
  [named("Enter")],                                // on to the next question
  [named("ArrowDown"), named("Enter")],            // a wrong answer to it
  [named("Enter")],                                // the grading screen
  [named("Enter")],                                // past it: the lesson's record, the menu again
];

// The same keys as a headless key script.
function keyScript() {
  return bursts.map((burst, i) => {
    const tokens = burst.map(([code, key, shift]) => {
      if (code in KEY_NAMES) return (shift ? "Shift+" : "") + KEY_NAMES[code];
      return shift ? `Shift+"${key.toLowerCase()}"` : `"${key}"`;
    });
    // The title waits for its key in a delay: give it half a second first.
    return (i === 0 ? "wait:500 " : "") + tokens.join(" ");
  }).join("\n") + "\n";
}

function fail(message) {
  console.error("FAIL: " + message);
  process.exitCode = 1;
}

// Screens as text rows, for messages.
function rows(bytes) {
  const out = [];
  for (let r = 0; r < 25; ++r) {
    let s = "";
    for (let c = 0; c < 80; ++c) {
      const ch = bytes[(r * 80 + c) * 2];
      s += ch >= 0x20 && ch < 0x7f ? String.fromCharCode(ch) : ch >= 0x80 ? "#" : ".";
    }
    out.push(s);
  }
  return out.join("\n");
}
const key = (bytes) => Buffer.from(bytes).toString("hex");
function distinct(screens) {
  const out = [];
  for (const s of screens) if (!out.length || key(out[out.length - 1]) !== key(s)) out.push(s);
  return out;
}

// ---- a course of the test's own ----
// The page and the headless tutor both get this class-5 course in place of the
// sample course, so that the road below does not change when the course does;
// the page gets a class 6 built the same way.
const MENU = `[M0]
Проверка страницы.
$.
Первый урок.{proba}
#
`;
const LESSON = `@H
Проверка страницы
@T
Ответьте на два вопроса.
#
@q
Сколько будет два и два?
$
-три
+четыре
-пять
#
@q
Какая буква пропущена в слове "ж..раф"?
$
+и
-ы
#
`;
const testSite = path.join(workDir, "site");
const progDir = path.join(workDir, "prog");

function prepareCourse() {
  const src = path.join(workDir, "course");
  fs.rmSync(src, { recursive: true, force: true });
  fs.mkdirSync(src, { recursive: true });
  fs.writeFileSync(path.join(src, "menu.txt"), MENU);
  fs.writeFileSync(path.join(src, "proba.les"), LESSON);
  fs.rmSync(testSite, { recursive: true, force: true });
  fs.cpSync(siteDir, testSite, { recursive: true });
  const r = spawnSync(path.join(binDir, "lessonc"),
                      ["build", "--class", "5", "-o", testSite, path.join(src, "menu.txt"), src]);
  if (r.status !== 0) throw new Error("lessonc build failed: " + r.stderr);
  // And a class 6 of its own, for the tests that choose a second class.
  const src6 = path.join(src, "6");
  fs.mkdirSync(src6);
  fs.writeFileSync(path.join(src6, "menu.txt"), MENU.replace("Проверка страницы.", "Шестой класс.")
    .replace("Первый урок.{proba}", "Урок шестого класса.{shestoy}"));
  fs.writeFileSync(path.join(src6, "shestoy.les"), LESSON);
  const r6 = spawnSync(path.join(binDir, "lessonc"),
                       ["build", "--class", "6", "-o", testSite, path.join(src6, "menu.txt"), src6]);
  if (r6.status !== 0) throw new Error("lessonc build failed: " + r6.stderr);
  fs.rmSync(progDir, { recursive: true, force: true });
  fs.mkdirSync(progDir);
  fs.symlinkSync(path.join(binDir, "tutor"), path.join(progDir, "tutor"));
  for (const f of ["russ_key.tab", "500.ovl", "500.cod"])
    fs.copyFileSync(path.join(testSite, f), path.join(progDir, f));
}

// ---- the headless run ----
function headlessScreens() {
  const dir = path.join(workDir, "snapshots");
  fs.rmSync(dir, { recursive: true, force: true });
  const script = path.join(workDir, "keys.txt");
  fs.writeFileSync(script, keyScript());
  const results = path.join(workDir, "results");
  fs.rmSync(results, { recursive: true, force: true });
  const r = spawnSync(path.join(progDir, "tutor"),
                      ["--headless", script, "--snapshots", dir, "--seed", String(SEED), "--results", results]);
  if (r.status !== 3) throw new Error("headless tutor ended with " + r.status + ": " + r.stderr);
  const shots = fs.readdirSync(dir).filter((n) => n.endsWith(".bin")).sort();
  return shots.map((n) => Array.from(fs.readFileSync(path.join(dir, n))));
}

// The lines of the native results journal of that run (every .jsonl under the folder).
function nativeRecords() {
  const lines = [];
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      else if (e.name.endsWith(".jsonl")) lines.push(...fs.readFileSync(p, "utf8").split("\n").filter((l) => l));
    }
  };
  walk(path.join(workDir, "results"));
  return lines;
}

// A record without what differs between any two runs: the times and the host.
function comparable(line) {
  const r = JSON.parse(line);
  const stamp = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$/;
  if (!stamp.test(r.started) || !stamp.test(r.finished)) fail("a record's times are not ISO 8601: " + line);
  delete r.started;
  delete r.finished;
  delete r.host;
  return JSON.stringify(r);
}

// The record the page kept for the same keys: it survives a reload, and the
// teacher page's download gives the same lines as the native journal.
async function resultsScenario(page) {
  const native = nativeRecords();
  if (native.length !== 1) fail(`the headless run wrote ${native.length} records, not 1`);
  await page.reload();
  await classroom.openTeacher(page, page.url().replace(/\/(index\.html)?\?.*$/, "/teacher.html"));
  await page.click("#tools summary");
  await page.waitForFunction(() => /Сейчас их 1\./.test(document.getElementById("results-count").textContent));
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#results-download")]);
  if (!/^results-.*\.jsonl$/.test(download.suggestedFilename())) fail("the download is named " + download.suggestedFilename());
  const text = fs.readFileSync(await download.path(), "utf8");
  const lines = text.split("\n");
  if (lines.pop() !== "") fail("the downloaded .jsonl does not end with a line end");
  if (lines.length !== native.length) fail(`the download has ${lines.length} lines, the native journal ${native.length}`);
  for (let i = 0; i < Math.min(lines.length, native.length); ++i)
    if (comparable(lines[i]) !== comparable(native[i]))
      fail(`record ${i + 1} differs.\npage:   ${lines[i]}\nnative: ${native[i]}`);
  // tutor-report reads the download, and its CSV is the page's.
  const report = spawnSync(path.join(binDir, "tutor-report"), [await download.path()]);
  if (report.status !== 0) fail("tutor-report did not read the download: " + report.stderr);
  const [csv] = await Promise.all([page.waitForEvent("download"), page.click("#results-csv")]);
  const table = fs.readFileSync(await csv.path(), "utf8");
  if (report.status === 0 && table !== report.stdout.toString("utf8"))
    fail(`the page's CSV is not tutor-report's:\npage:   ${JSON.stringify(table)}\nreport: ${JSON.stringify(report.stdout.toString())}`);
  const rowsOut = table.split("\r\n");
  if (!table.startsWith("\ufeffsurname,name,pupil,class,lesson,menu,started,finished,questions_given,questions_right,"))
    fail("the CSV header is not as expected: " + rowsOut[0]);
  if (rowsOut.length !== 3 || !rowsOut[1].startsWith("Петров,Петя,Петров Петя,5,Проверка страницы,"))
    fail("the CSV rows are not as expected: " + JSON.stringify(rowsOut));
  page.once("dialog", (d) => d.dismiss());
  await page.click("#results-clear");
  await page.waitForTimeout(300);
  if (!/Сейчас их 1\./.test(await page.textContent("#results-count"))) fail("a dismissed clear cleared the results");
  page.once("dialog", (d) => d.accept());
  await page.click("#results-clear");
  await page.waitForFunction(() => /Сейчас их 0\./.test(document.getElementById("results-count").textContent));
  if (!process.exitCode) console.log("ok: the record survives a reload; the .jsonl download equals the native journal; CSV; clear");
}

// ---- serving the folder ----
// faults: file name -> "404" (not found) or "garbage" (bytes that are no such
// file); "*" -> "offline" (every connection dropped).
const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".txt": "text/plain", ".json": "application/json",
                ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".png": "image/png" };
const faults = new Map();
function serve() {
  const server = http.createServer((req, res) => {
    if (faults.get("*") === "offline") { req.socket.destroy(); return; }
    let name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "");
    if (name === "") name = "index.html";
    const file = path.join(testSite, path.normalize(name));
    if (faults.get(name) === "404" || !file.startsWith(path.resolve(testSite)) || !fs.existsSync(file) ||
        fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    let body = fs.readFileSync(file);
    if (faults.get(name) === "garbage") body = Buffer.alloc(body.length, 0x5a);
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                         "Content-Length": body.length });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function findChromium() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", "command -v " + name]).toString().trim();
    } catch (e) { /* next */ }
  }
  return null;
}

// One key through the DevTools protocol: Shift down around it when held.
async function press(cdp, [code, key, shift]) {
  const SHIFT = 8;
  const vk = code.startsWith("Key") ? code.charCodeAt(3)
    : { Enter: 13, Space: 32, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Delete: 46,
        BracketLeft: 219, BracketRight: 221, Semicolon: 186, Quote: 222, Comma: 188, Period: 190 }[code];
  const modifiers = shift ? SHIFT : 0;
  if (shift)
    await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", code: "ShiftLeft", key: "Shift",
                                               windowsVirtualKeyCode: 16, modifiers, location: 1 });
  const text = key.length === 1 ? key : code === "Enter" ? "\r" : "";
  await cdp.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", code, key, text,
                                             unmodifiedText: text, windowsVirtualKeyCode: vk, modifiers });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", code, key, windowsVirtualKeyCode: vk, modifiers });
  if (shift)
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", code: "ShiftLeft", key: "Shift",
                                               windowsVirtualKeyCode: 16, modifiers: 0, location: 1 });
}

// ---- the key table: written by keyletters in the teacher page, kept by the browser ----
// The 32 capitals one key further along the ЙЦУКЕН keys than usual (А on W,
// Б on E, … Я on Q), typed on a US layout: a table unlike the default one.
const LETTER_KEYS = ["KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY", "KeyU", "KeyI", "KeyO", "KeyP",
  "BracketLeft", "BracketRight", "KeyA", "KeyS", "KeyD", "KeyF", "KeyG", "KeyH", "KeyJ", "KeyK",
  "KeyL", "Semicolon", "Quote", "KeyZ", "KeyX", "KeyC", "KeyV", "KeyB", "KeyN", "KeyM", "Comma", "Period"];
const US_TEXT = { BracketLeft: "[", BracketRight: "]", Semicolon: ";", Quote: "'", Comma: ",", Period: "." };
const SCAN = { BracketLeft: 0x1a, BracketRight: 0x1b, Semicolon: 0x27, Quote: 0x28, Comma: 0x33, Period: 0x34 };
"QWERTYUIOP".split("").forEach((c, i) => { SCAN["Key" + c] = 0x10 + i; });
"ASDFGHJKL".split("").forEach((c, i) => { SCAN["Key" + c] = 0x1e + i; });
"ZXCVBNM".split("").forEach((c, i) => { SCAN["Key" + c] = 0x2c + i; });
const tableBursts = [[["Delete", "Delete", false]]];  // every letter off first
for (let i = 0; i < 32; i += 8)
  tableBursts.push(LETTER_KEYS.slice(i, i + 8).map((_, k) => {
    const code = LETTER_KEYS[(i + k + 1) % 32];
    return [code, US_TEXT[code] || code.slice(3).toLowerCase(), false];
  }));
tableBursts.push([named("Enter")]);

function headlessTable() {
  const dir = path.join(workDir, "keyletters");
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir);
  fs.copyFileSync(path.join(binDir, "russ_key.tab"), path.join(dir, "russ_key.tab"));
  const hex = (n) => n.toString(16).padStart(2, "0");
  const script = tableBursts.map((burst) => burst.map(([code, text]) =>
    code === "Delete" ? "Del" : code === "Enter" ? "Enter"
      : `key:${hex(SCAN[code])}:${hex(text.charCodeAt(0))}`).join(" ")).join("\n") + "\n";
  fs.writeFileSync(path.join(workDir, "keyletters.keys"), script);
  const r = spawnSync(path.join(binDir, "keyletters"), ["--headless", path.join(workDir, "keyletters.keys")],
                      { cwd: dir });
  if (r.status !== 0) throw new Error("headless keyletters ended with " + r.status + ": " + r.stderr);
  return fs.readFileSync(path.join(dir, "russ_key.tab"));
}

async function keyTableScenario(browser, base) {
  const want = headlessTable();
  const shipped = fs.readFileSync(path.join(siteDir, "russ_key.tab"));
  if (want.equals(shipped)) throw new Error("the test's table equals the shipped one");
  const context = await browser.newContext({ acceptDownloads: true });
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await classroom.openTeacher(page, base + "teacher.html?program=keyletters");
    await page.waitForFunction(() => window.tutor && window.tutor.idle(), null, { polling: 10, timeout: 20000 });
    for (const burst of tableBursts) {
      for (const k of burst) await press(cdp, k);
      await page.waitForFunction(() => window.tutor.idle() || window.tutor.exitCode !== null, null,
                                 { polling: 10, timeout: 20000 });
    }
    const stored = await page.evaluate(() => localStorage.getItem("russtutor.russ_key.tab"));
    if (!stored || !Buffer.from(stored, "base64").equals(want))
      fail("the browser did not keep the table keyletters wrote");
    const said = await page.textContent("#status");
    if (said !== "Таблица клавиш сохранена в этом браузере.") fail("after keyletters the page says: " + said);

    // The tutor of the same browser starts with it, and the download gives it.
    await page.goto(base + "teacher.html?program=tutor");
    await page.waitForFunction(() => window.tutor && window.tutor.frames() > 0, null, { timeout: 20000 });
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#table-download")]);
    const got = fs.readFileSync(await download.path());
    if (!got.equals(want)) fail("the downloaded russ_key.tab is not the table the browser kept");

    // A file of the wrong size is refused and changes nothing.
    const bad = path.join(workDir, "short.tab");
    fs.writeFileSync(bad, want.subarray(0, 700));
    await page.setInputFiles("#table-file", bad);
    await page.waitForFunction(() => /768/.test(document.getElementById("status").textContent), null,
                               { timeout: 5000 });
    const after = await page.evaluate(() => localStorage.getItem("russtutor.russ_key.tab"));
    if (after !== stored) fail("a short key table file replaced the kept one");

    // An uploaded table is kept, and the page starts over with it.
    const load = page.waitForEvent("load");
    await page.setInputFiles("#table-file", path.join(siteDir, "russ_key.tab"));
    await load;
    const now = await page.evaluate(() => localStorage.getItem("russtutor.russ_key.tab"));
    if (!now || !Buffer.from(now, "base64").equals(shipped)) fail("the uploaded key table was not kept");
    if (!process.exitCode) console.log("ok: the key table is kept, downloaded, refused when short, uploaded");
  } finally {
    await context.close();
  }
}

async function main() {
  fs.mkdirSync(workDir, { recursive: true });
  prepareCourse();
  const expected = distinct(headlessScreens());
  const executablePath = findChromium();
  if (!executablePath) throw new Error("no chromium on PATH");
  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/?seed=${SEED}`;
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const browser = await chromium.launch({ executablePath, args });
  try {
    const page = await browser.newPage({ viewport: { width: 1000, height: 640 } });
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    const cdp = await page.context().newCDPSession(page);

    // The title: from the start of loading until the page shows it.
    const title = expected[0];
    const started = Date.now();
    await page.goto(url);
    const shownAt = await page.waitForFunction((want) => {
      const mem = window.tutor && window.tutor.textMemory();
      if (!mem || window.tutor.frames() < 1) return false;
      for (let i = 0; i < want.length; ++i) if (mem[i] !== want[i]) return false;
      return performance.now();
    }, title, { polling: 10, timeout: 20000 });
    const titleMs = Date.now() - started;
    console.log(`title shown ${titleMs} ms after the page was asked for ` +
                `(${Math.round(await shownAt.jsonValue())} ms after navigation start by the page's clock)`);

    const seen = [title];
    for (const burst of bursts) {
      for (const k of burst) await press(cdp, k);
      await page.waitForFunction(() => window.tutor.idle(), null, { polling: 10, timeout: 20000 });
      seen.push(await page.evaluate(() => window.tutor.textMemory()));
    }
    await page.screenshot({ path: path.join(workDir, "tutor.png") });
    console.log("screenshot: " + path.join(workDir, "tutor.png"));

    const got = distinct(seen);
    if (problems.length) fail("errors on the page: " + problems.join("; "));
    if (got.length !== expected.length)
      fail(`the page showed ${got.length} different screens, the headless run ${expected.length}`);
    for (let i = 0; i < Math.min(got.length, expected.length); ++i) {
      if (key(got[i]) !== key(expected[i])) {
        fail(`screen ${i + 1} differs.\npage:\n${rows(got[i])}\nheadless:\n${rows(expected[i])}`);
        break;
      }
    }
    // The road must really have reached a lesson with an answered question:
    // the answered screen colours a right (23h) or wrong (25h) answer.
    const answered = got.some((s) => s.some((b, i) => i % 2 === 1 && (b === 0x23 || b === 0x25)));
    if (!answered) fail("no screen showed an answer coloured right or wrong");
    const name = [0x8f, 0xa5, 0xe2, 0xef];  // "Петя" in CP866
    const has = (s, text) => s.some((b, i) => i % 2 === 0 && text.every((c, k) => s[i + 2 * k] === c));
    if (!got.some((s) => has(s, name))) fail("the pupil's name never showed");
    const mark = [0xAE, 0xE6, 0xA5, 0xAD, 0xAA, 0xE3];  // "оценку" of the grading screen
    if (!got.some((s) => has(s, mark))) fail("the grading screen never showed");
    if (!process.exitCode) console.log(`ok: ${got.length} screens equal to the headless snapshots`);
    await resultsScenario(page);
    const base = `http://127.0.0.1:${server.address().port}/`;
    await keyTableScenario(browser, base);
    await classroom.run({ browser, base, seed: SEED, fail, press, letters, named, faults, workDir, binDir,
                          testSite, siteDir });
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => { console.error("FAIL: " + (e.stack || e)); process.exitCode = 1; });
