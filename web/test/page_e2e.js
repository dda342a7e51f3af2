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
  [named("ArrowDown"), named("Enter")],            // the root menu's second lesson
  [named("Enter")],                                // past its text page
  [named("ArrowDown"), named("ArrowDown"), named("Enter")],  // an answer to the first question
  [named("Enter")],                                // on to the next question
  [named("Enter")],                                // the first answer to it
  [named("Enter")],                                // the grading screen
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

// ---- the headless run ----
function headlessScreens() {
  const dir = path.join(workDir, "snapshots");
  fs.rmSync(dir, { recursive: true, force: true });
  const script = path.join(workDir, "keys.txt");
  fs.writeFileSync(script, keyScript());
  const r = spawnSync(path.join(binDir, "tutor"),
                      ["--headless", script, "--snapshots", dir, "--seed", String(SEED)]);
  if (r.status !== 3) throw new Error("headless tutor ended with " + r.status + ": " + r.stderr);
  const shots = fs.readdirSync(dir).filter((n) => n.endsWith(".bin")).sort();
  return shots.map((n) => Array.from(fs.readFileSync(path.join(dir, n))));
}

// ---- serving the folder ----
const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".txt": "text/plain" };
function serve() {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "");
    if (name === "") name = "index.html";
    const file = path.join(siteDir, path.normalize(name));
    if (!file.startsWith(path.resolve(siteDir)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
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
    : { Enter: 13, Space: 32, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40 }[code];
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

async function main() {
  fs.mkdirSync(workDir, { recursive: true });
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
    if (!got.some((s) => s.some((b, i) => i % 2 === 0 && name.every((c, k) => s[i + 2 * k] === c))))
      fail("the pupil's name never showed");
    if (!process.exitCode) console.log(`ok: ${got.length} screens equal to the headless snapshots`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => { console.error("FAIL: " + (e.stack || e)); process.exitCode = 1; });
