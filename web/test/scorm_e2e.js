// The SCORM packages in a learning platform's run-time, in headless Chromium:
// scorm-again (the LMS side of SCORM 1.2 and 2004, as platforms implement it)
// provides the API object in a parent page that opens the package's launch
// page, unpacked from the built zip, in a frame. A pupil whose name the
// platform knows does one lesson right and gives one up, then leaves; the
// values the platform then holds are checked, every value the page set must
// have been accepted, and a second launch with the stored suspend data must
// show the earlier rows in the results log (F1).
//   node scorm_e2e.js PACKAGES_DIR BIN_DIR WORK_DIR
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");
const { chromium } = require("playwright-core");
const { cp866, rowText, screenHas } = require("./screen_text.js");

const [packagesDir, binDir, workDir] = process.argv.slice(2).map((p) => path.resolve(p));
const HERE = __dirname;
const SCORM_AGAIN = require.resolve("scorm-again");  // its main file: the browser bundle

let failures = 0;
function check(ok, message) {
  if (!ok) {
    ++failures;
    console.error("FAIL: " + message);
  }
  return ok;
}

// ---- keys, as a pupil types them
const RU = {};
[["йцукенгшщзхъ", "QWERTYUIOP"], ["фывапролджэ", "ASDFGHJKL"], ["ячсмитьбю", "ZXCVBNM"]].forEach(([ru, latin]) =>
  Array.from(ru).forEach((ch, i) => { RU[ch] = "Key" + (latin[i] || ""); }));
const VK = { Enter: 13, Space: 32, Escape: 27, ArrowUp: 38, ArrowDown: 40, F1: 112 };
const KEY = { Enter: "Enter", Space: " ", Escape: "Escape", ArrowUp: "ArrowUp", ArrowDown: "ArrowDown", F1: "F1" };
async function press(cdp, code) {
  const key = KEY[code];
  const text = code === "Space" ? " " : code === "Enter" ? "\r" : "";
  await cdp.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", code, key, text,
                                             unmodifiedText: text, windowsVirtualKeyCode: VK[code] });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", code, key, windowsVirtualKeyCode: VK[code] });
}

// ---- the platform's page
function lmsPage(version) {
  return `<!doctype html>
<html><head><meta charset="utf-8"><script src="scorm-again.js"></script>
<script>
"use strict";
// The platform: scorm-again's API with what the platform knows of the learner,
// every call counted and every value that is set logged with the error it gave.
const given = JSON.parse(decodeURIComponent(location.hash.slice(1) || "%7B%7D"));
const v2004 = ${JSON.stringify(version === "2004")};
const api = v2004 ? new Scorm2004API({ autocommit: false, logLevel: 5 })
                  : new Scorm12API({ autocommit: false, logLevel: 5 });
if (v2004) window.API_1484_11 = api; else window.API = api;
// A platform resumes a suspended attempt with its suspend data.
const entry = given.suspend ? "resume" : "ab-initio";
api.loadFromJSON(v2004 ? { learner_name: "Иванов, Петя", learner_id: "p1", scaled_passing_score: "0.6",
                           entry, suspend_data: given.suspend || "" }
                       : { core: { student_name: "Иванов, Петя", student_id: "p1", entry },
                           student_data: { mastery_score: "60" }, suspend_data: given.suspend || "" });
window.lms = { calls: {}, sets: [], api };
for (const name of ["Initialize", "Terminate", "Commit", "LMSInitialize", "LMSFinish", "LMSCommit"]) {
  if (typeof api[name] !== "function") continue;
  const original = api[name].bind(api);
  api[name] = (...args) => {
    window.lms.calls[name] = (window.lms.calls[name] || 0) + 1;
    return original(...args);
  };
}
const setter = v2004 ? "SetValue" : "LMSSetValue";
const lastError = v2004 ? "GetLastError" : "LMSGetLastError";
const set = api[setter].bind(api);
api[setter] = (element, value) => {
  const result = set(element, value);
  window.lms.sets.push({ element, value, result, error: String(api[lastError]()) });
  return result;
};
</script></head>
<body><iframe id="sco" src="pkg/index.html?seed=7" width="1000" height="640"></iframe></body></html>`;
}

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".json": "application/json", ".svg": "image/svg+xml",
                ".webmanifest": "application/manifest+json", ".png": "image/png" };
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "");
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The package unpacked, its manifest checked, the course swapped for the
// test's own two lessons (a pupil of the sample course would need its answers).
function unpack(zip, version, dir) {
  const checked = spawnSync("python3", [path.join(HERE, "..", "scorm", "check_package.py"), zip, version]);
  check(checked.status === 0, `the ${version} package does not check: ${checked.stdout}${checked.stderr}`);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  execFileSync("python3", ["-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])",
                           zip, path.join(dir, "pkg")]);
  const names = fs.readdirSync(path.join(dir, "pkg"));
  for (const absent of ["teacher.html", "teacher.js", "pin.js", "keyletters.wasm", "keysigns.wasm", "sw.js"])
    check(!names.includes(absent), `the ${version} package holds ${absent}`);
  const course = path.join(HERE, "scorm_course");
  const built = spawnSync(path.join(binDir, "lessonc"),
                          ["build", "--class", "5", "-o", path.join(dir, "pkg"), path.join(course, "menu.txt"), course]);
  if (built.status !== 0) throw new Error("lessonc build failed: " + built.stderr);
  fs.copyFileSync(SCORM_AGAIN, path.join(dir, "scorm-again.js"));
}

async function launch(browser, base, version, suspend) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 720 } });
  page.on("console", (m) => { if (m.type() === "warning" && /^LMS/.test(m.text())) console.log("  page: " + m.text()); });
  await page.goto(`${base}/lms.html#${encodeURIComponent(JSON.stringify({ suspend }))}`);
  const frame = await (await page.waitForSelector("#sco")).contentFrame();
  await frame.waitForFunction(() => window.tutor && window.tutor.frames() > 0, null, { timeout: 30000 });
  await frame.focus("#screen");
  const cdp = await page.context().newCDPSession(page);
  const screen = () => frame.evaluate(() => window.tutor.textMemory());
  const idle = () => frame.waitForFunction(() => window.tutor.idle() || window.tutor.exitCode !== null, null,
                                           { polling: 10, timeout: 30000 });
  const keys = async (...codes) => {
    await idle();
    for (const c of codes) {
      await press(cdp, c);
      await idle();
    }
  };
  return { page, frame, screen, keys };
}

async function scenario(browser, version, zipName) {
  const dir = path.join(workDir, "v" + version);
  unpack(path.join(packagesDir, zipName), version, dir);
  fs.writeFileSync(path.join(dir, "lms.html"), lmsPage(version));
  const server = await serve(dir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const v2004 = version === "2004";
  const before = failures;
  try {
    const run = await launch(browser, base, version, "");
    // The name as the platform gives it stands in the fields; the pupil confirms each.
    await run.keys("Space");
    const surname = rowText(await run.screen(), 10, 33, 6);
    await run.keys("Enter");
    const name = rowText(await run.screen(), 11, 33, 4);
    check(surname.join() === cp866("Иванов").join() && name.join() === cp866("Петя").join(),
          `${version}: the platform's name is not in the name entry's fields`);
    // Class 5, the lesson answered right, the other given up, leave.
    await run.keys("Enter", "Enter", "Enter", "Enter", "ArrowDown", "Enter", "Enter", "Enter");
    await run.keys("ArrowDown", "Enter", "Enter", "Escape", "Enter");
    await run.keys("Escape", "Escape", "Enter");
    await run.frame.waitForFunction(() => window.tutor.exitCode !== null, null, { timeout: 20000 });
    const lms = await run.page.evaluate(() => ({
      calls: window.lms.calls, sets: window.lms.sets,
      cmi: JSON.parse(JSON.stringify(window.lms.api.renderCMIToJSONObject())),
    }));
    const cmi = lms.cmi.cmi || lms.cmi;
    for (const s of lms.sets)
      check(s.error === "0" && s.result === "true", `${version}: the platform refused ${s.element} = ${JSON.stringify(s.value)} (error ${s.error})`);
    check((lms.calls[v2004 ? "Initialize" : "LMSInitialize"] || 0) === 1, `${version}: initialized ${JSON.stringify(lms.calls)}`);
    check((lms.calls[v2004 ? "Terminate" : "LMSFinish"] || 0) === 1, `${version}: finished ${JSON.stringify(lms.calls)}`);
    const interactions = Object.values(cmi.interactions || {}).filter((i) => i && typeof i === "object" && i.id);
    check(interactions.length === 2, `${version}: ${interactions.length} interactions, not 2: ${JSON.stringify(cmi.interactions)}`);
    if (interactions.length === 2) {
      const [right, gaveUp] = interactions;
      check(right.id === "class5-urok-s-otvetom" && right.result === "correct" &&
            right.type === (v2004 ? "other" : "performance"), `${version}: the first interaction: ${JSON.stringify(right)}`);
      check(gaveUp.id === "class5-urok-s-otkazom" && gaveUp.result === "neutral", `${version}: the second interaction: ${JSON.stringify(gaveUp)}`);
      const response = v2004 ? right.learner_response : right.student_response;
      check(/questions 1\/1/.test(response) && /mark 5/.test(response), `${version}: the response: ${response}`);
      check(v2004 ? /^PT/.test(right.latency) : /^\d+:\d\d:\d\d/.test(right.latency), `${version}: latency ${right.latency}`);
    }
    const score = v2004 ? cmi.score : cmi.core.score;
    check(String(score.raw) === "100" && String(score.min) === "0" && String(score.max) === "100",
          `${version}: the score ${JSON.stringify(score)}`);
    if (v2004) {
      check(String(score.scaled) === "1", `2004: scaled score ${score.scaled}`);
      check(cmi.completion_status === "completed" && cmi.success_status === "passed",
            `2004: status ${cmi.completion_status}/${cmi.success_status}`);
      check(/^PT/.test(cmi.session_time), `2004: session time ${cmi.session_time}`);
    } else {
      check(cmi.core.lesson_status === "passed", `1.2: status ${cmi.core.lesson_status}`);
      check(/^\d{2,4}:\d\d:\d\d(\.\d{1,2})?$/.test(cmi.core.session_time), `1.2: session time ${cmi.core.session_time}`);
    }
    const suspend = cmi.suspend_data;
    let kept = [];
    try { kept = JSON.parse(suspend); } catch (e) { /* checked below */ }
    check(Array.isArray(kept) && kept.length === 2 && suspend.length <= (v2004 ? 64000 : 4096),
          `${version}: suspend data ${suspend}`);
    await run.page.close();

    // The pupil comes back: the earlier rows are in the results log.
    const again = await launch(browser, base, version, suspend);
    await again.keys("Space", "Enter", "Enter", "F1");
    const log = await again.screen();
    check(screenHas(log, "Урок с ответом") && screenHas(log, "Урок с отказом"),
          `${version}: F1 after a relaunch does not show the earlier rows`);
    await again.page.close();
  } finally {
    server.close();
  }
  if (failures === before) console.log(`ok: SCORM ${version}: name, two interactions, score, status, session time, suspend data, one initialize and one finish; the relaunch shows the earlier rows`);
}

async function main() {
  const executablePath = ["chromium", "chromium-browser"].map((n) => {
    try { return execFileSync("sh", ["-c", "command -v " + n]).toString().trim(); } catch (e) { return ""; }
  }).find((p) => p);
  if (!executablePath) throw new Error("no chromium on PATH");
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const browser = await chromium.launch({ executablePath, args });
  try {
    await scenario(browser, "1.2", "tutor-scorm12.zip");
    await scenario(browser, "2004", "tutor-scorm2004.zip");
  } finally {
    await browser.close();
  }
  if (failures) process.exitCode = 1;
}

main().catch((e) => {
  console.error("FAIL: " + (e.stack || e));
  process.exitCode = 1;
});
