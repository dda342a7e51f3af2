// The page as a classroom uses it, in headless Chromium: the pupil page
// without teacher controls, the teacher page behind its PIN, the key table
// notice and restore, offline use after a first visit, the Russian messages
// for missing and broken files, full screen with whole-pixel scaling, and a
// teacher's own course.
"use strict";
const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const { screenHas } = require("./screen_text.js");

// Letters that no hex digest or salt can contain, so the check below cannot match by chance.
const PIN = "школа5";
let t;  // what page_e2e.js hands over: browser, base, fail, press, letters, named, faults, dirs

// ---- screens ----
const screenOf = (page) => page.evaluate(() => window.tutor.textMemory());

let failures = 0;
function check(ok, message) {
  if (!ok) {
    ++failures;
    t.fail(message);
  }
  return ok;
}
// Tells that a scenario passed, if none of its checks failed.
function passed(before, text) {
  if (failures === before) console.log("ok: " + text);
}

async function started(page) {
  await page.waitForFunction(() => window.tutor && window.tutor.frames() > 0, null, { timeout: 20000 });
}
async function idle(page) {
  await page.waitForFunction(() => window.tutor.idle() || window.tutor.exitCode !== null, null,
                             { polling: 10, timeout: 20000 });
}
async function type(page, cdp, bursts) {
  await page.waitForFunction(() => window.tutor && window.tutor.idle(), null, { polling: 10, timeout: 20000 });
  for (const burst of bursts) {
    for (const k of burst) await t.press(cdp, k);
    await idle(page);
  }
}
// Title, name, and the class `rightSteps` to the right of class 5.
function toClass(rightSteps) {
  return [[t.named("Space")], [...t.letters("Иванов"), t.named("Enter")], [...t.letters("Ваня"), t.named("Enter")],
          [...Array(rightSteps).fill(t.named("ArrowRight")), t.named("Enter")]];
}

async function openTeacher(page, url) {
  await page.goto(url);
  await page.waitForSelector("#pin:not([hidden])");
  const first = await page.isVisible("#pin-again");
  await page.fill("#pin-input", PIN);
  if (first) await page.fill("#pin-again", PIN);
  await page.click("#pin button");
  await started(page);
}

async function withContext(options, body) {
  const context = await t.browser.newContext(options);
  try {
    await body(context);
  } finally {
    await context.close();
  }
}

// ---- the two pages ----
async function pupilPage() {
  const before = failures;
  await withContext({}, async (context) => {
    const page = await context.newPage();
    await page.goto(t.base + "index.html");
    await started(page);
    for (const sel of ["#scroll-lock", "#table-download", "#table-upload", "#table-reset", "#table-file",
                       "#course", "#course-file", "a[href*=keyletters]", "a[href*=keysigns]"])
      check(await page.$(sel) === null, `the pupil page has ${sel}`);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", code: "ScrollLock", key: "ScrollLock",
                                               windowsVirtualKeyCode: 145 });
    check(!(await page.evaluate(() => window.tutor.scrollLock())), "Scroll Lock turned on in the pupil page");
    check(!(await page.isVisible("#touch-notice")), "the keyboard notice shows on a desktop");
  });
  passed(before, "the pupil page has no teacher controls");
}

async function teacherPin() {
  const before = failures;
  await withContext({}, async (context) => {
    const page = await context.newPage();
    await page.goto(t.base + "teacher.html");
    await page.waitForSelector("#pin:not([hidden])");
    await page.waitForTimeout(500);
    check(await page.evaluate(() => window.tutor === undefined), "the teacher page ran a program before the PIN");
    check(!(await page.isVisible("#scroll-lock")), "the Scroll Lock button shows before the PIN");
    check(!(await page.isVisible("#tools")), "the course tools show before the PIN");
    await page.fill("#pin-input", PIN);
    await page.fill("#pin-again", "1111");
    await page.click("#pin button");
    await page.waitForFunction(() => /не совпадают/.test(document.querySelector("#pin .why").textContent));
    await page.fill("#pin-again", PIN);
    await page.click("#pin button");
    await started(page);
    check(await page.isVisible("#scroll-lock"), "no Scroll Lock button after the PIN");
    const kept = await page.evaluate(() => localStorage.getItem("russtutor.teacher-pin"));
    check(kept && !kept.includes(PIN), "the PIN is kept in the clear: " + kept);
    // The Scroll Lock button turns the program's Scroll Lock on.
    await page.click("#scroll-lock");
    check(await page.evaluate(() => window.tutor.scrollLock()), "the Scroll Lock button did nothing");

    // Another tab asks for the PIN that is set, and refuses a wrong one.
    const other = await context.newPage();
    await other.goto(t.base + "teacher.html");
    await other.waitForSelector("#pin:not([hidden])");
    check(!(await other.isVisible("#pin-again")), "a set PIN is asked to be set again");
    await other.fill("#pin-input", "9999");
    await other.click("#pin button");
    await other.waitForFunction(() => /Неверный/.test(document.querySelector("#pin .why").textContent));
    check(await other.evaluate(() => window.tutor === undefined), "a wrong PIN opened the teacher page");
    await other.fill("#pin-input", PIN);
    await other.click("#pin button");
    await started(other);

    // The digest without crypto.subtle (plain http in a classroom) is the same.
    const same = await other.evaluate(async () => {
      const { sha256Bytes } = await import("./pin.js");
      const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, "0")).join("");
      for (const n of [0, 3, 55, 56, 63, 64, 65, 1000]) {
        const data = new TextEncoder().encode("пин".repeat(n).slice(0, n));
        if (hex(sha256Bytes(data)) !== hex(await crypto.subtle.digest("SHA-256", data))) return n;
      }
      return -1;
    });
    check(same === -1, `the page's own SHA-256 differs from the browser's for ${same} characters`);
  });
  passed(before, "the teacher page asks its PIN");
}

// ---- the key table ----
function brokenTable() {
  const table = Buffer.from(fs.readFileSync(path.join(t.siteDir, "russ_key.tab")));
  // No key for Б any more: neither the capital nor, on the same key, the small letter.
  for (let scan = 0; scan < 256; ++scan) if (table[256 + scan] === 0x81) table[256 + scan] = 0x7e;
  return table;
}

async function tableNotice() {
  const before = failures;
  const broken = brokenTable();
  const file = path.join(t.workDir, "broken.tab");
  fs.writeFileSync(file, broken);
  await withContext({}, async (context) => {
    const page = await context.newPage();
    await page.goto(t.base + "index.html");
    check(!(await page.isVisible("#table-notice")), "the notice shows with the default table");
    await page.evaluate((b64) => localStorage.setItem("russtutor.russ_key.tab", b64), broken.toString("base64"));
    await page.reload();
    await page.waitForSelector("#table-notice:not([hidden])", { timeout: 5000 });
    const text = await page.textContent("#table-notice");
    check(/строчные б/.test(text) && /заглавные Б/.test(text) && !/ а|А/.test(text.replace(/Вернуть.*/, "")),
          "the notice does not name just б and Б: " + text);
    await page.screenshot({ path: path.join(t.workDir, "table-notice.png") });
    const load = page.waitForEvent("load");
    await page.click("#table-restore");
    await load;
    check(await page.evaluate(() => localStorage.getItem("russtutor.russ_key.tab")) === null,
          "the restore kept the broken table");
    check(!(await page.isVisible("#table-notice")), "the notice stays after the restore");

    // The teacher page refuses such a table unless the teacher confirms it.
    await openTeacher(page, t.base + "teacher.html");
    page.once("dialog", (d) => d.dismiss());
    await page.setInputFiles("#table-file", file);
    await page.waitForFunction(() => /не принят/.test(document.getElementById("status").textContent));
    check(await page.evaluate(() => localStorage.getItem("russtutor.russ_key.tab")) === null,
          "a refused table was kept");
    page.once("dialog", (d) => d.accept());
    const reload = page.waitForEvent("load");
    await page.setInputFiles("#table-file", file);
    await reload;
    check(await page.evaluate(() => localStorage.getItem("russtutor.russ_key.tab")) === broken.toString("base64"),
          "a confirmed table was not kept");
  });
  passed(before, "a broken key table gives the notice, the restore works, the upload asks");
}

// ---- offline ----
async function offline() {
  const before = failures;
  await withContext({}, async (context) => {
    const page = await context.newPage();
    await page.goto(t.base + "index.html");
    await started(page);
    // The service worker has taken the page once its cache is filled.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    // No network at all: the browser's and the server's.
    await context.setOffline(true);
    t.faults.set("*", "offline");
    try {
      await page.reload();
      await started(page);
      const cdp = await context.newCDPSession(page);
      await type(page, cdp, toClass(1));
      const mem = await screenOf(page);
      check(!screenHas(mem, "Нету"), "class 6 is missing offline");
      check(screenHas(mem, "Урок шестого класса"), "class 6's menu does not show offline");
      await page.screenshot({ path: path.join(t.workDir, "offline-class6.png") });
      const teacher = await context.newPage();
      await openTeacher(teacher, t.base + "teacher.html?program=keysigns");
      check(await teacher.evaluate(() => window.tutor.program) === "keysigns", "the teacher page ran no keysigns");
    } finally {
      t.faults.delete("*");
      await context.setOffline(false);
    }
  });
  passed(before, "offline after a first visit: a reload, a second class and the teacher page work");
}

// ---- loading and errors ----
async function errors() {
  const before = failures;
  const message = async (page) => {
    await page.waitForSelector("#message:not([hidden])", { timeout: 20000 });
    return page.textContent("#message");
  };
  try {
    t.faults.set("tutor.wasm", "404");
    await withContext({}, async (context) => {
      const page = await context.newPage();
      await page.goto(t.base + "index.html");
      const text = await message(page);
      check(/tutor\.wasm не найден на сервере \(ошибка 404\)/.test(text), "no Russian message for a 404: " + text);
      check(!/Aborted|ASSERTIONS/.test(await page.textContent("body")), "English developer text on the page");
      await page.screenshot({ path: path.join(t.workDir, "wasm-404.png") });
    });
    t.faults.set("tutor.wasm", "garbage");
    await withContext({}, async (context) => {
      const page = await context.newPage();
      await page.goto(t.base + "index.html");
      const text = await message(page);
      check(/tutor\.wasm повреждён/.test(text), "no Russian message for a broken tutor.wasm: " + text);
    });
    t.faults.clear();

    // One class file missing: that class stops with the tutor's own words, another class works.
    t.faults.set("600.ovl", "404");
    await withContext({}, async (context) => {
      const page = await context.newPage();
      await page.goto(t.base + "index.html");
      const cdp = await context.newCDPSession(page);
      await type(page, cdp, toClass(1));
      check(screenHas(await screenOf(page), "Нету 600.ovl!"), "a missing 600.ovl did not give the tutor's stop");
      await page.goto(t.base + "index.html");
      await type(page, cdp, toClass(0));
      check(screenHas(await screenOf(page), "Первый урок"), "class 5 does not work without 600.ovl");
    });
  } finally {
    t.faults.clear();
  }

  // The progress while a slow tutor.wasm comes.
  await withContext({}, async (context) => {
    const page = await context.newPage();
    await page.route("**/tutor.wasm", async (route) => {
      await new Promise((r) => setTimeout(r, 1500));
      await route.continue();
    });
    await page.goto(t.base + "index.html");
    await page.waitForSelector("#progress:not([hidden])", { timeout: 1000 });
    check(/Загрузка: \d+ из \d+ КБ/.test(await page.textContent("#progress")), "no progress figures while loading");
    await started(page);
    check(!(await page.isVisible("#progress")), "the progress stays once the program shows");
  });

  await withContext({}, async (context) => {
    const page = await context.newPage();
    for (const name of ["index.html", "teacher.html"]) {
      await page.goto("file://" + path.join(t.testSite, name));
      await page.waitForTimeout(300);
      check(await page.isVisible("#from-disk"), `no message for ${name} opened from disk`);
      check(!(await page.isVisible("#progress")), `${name} from disk shows a progress that never ends`);
    }
  });
  await withContext({ javaScriptEnabled: false }, async (context) => {
    const page = await context.newPage();
    await page.goto(t.base + "index.html");
    check(/нужен JavaScript/.test(await page.textContent("main")), "no message without JavaScript");
    check(!(await page.isVisible("#progress")), "a progress shows without JavaScript");
  });
  await withContext({ hasTouch: true, isMobile: true, viewport: { width: 800, height: 600 } }, async (context) => {
    const page = await context.newPage();
    await page.goto(t.base + "index.html");
    check(await page.isVisible("#touch-notice"), "no keyboard notice on a touch-only device");
  });
  passed(before, "progress, and Russian messages for a 404, a broken program, a missing class, file://, no script, touch");
}

// ---- full screen and scale ----
async function fullScreen() {
  const before = failures;
  for (const [width, height] of [[1366, 768], [1920, 1080]]) {
    await withContext({ viewport: { width, height } }, async (context) => {
      const page = await context.newPage();
      await page.goto(t.base + "index.html");
      await started(page);
      const box = async () => page.evaluate(() => {
        const r = document.getElementById("screen").getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height, scale: document.getElementById("screen").dataset.scale };
      });
      const windowed = await box();
      check(windowed.scale === "2" && windowed.w === 1312 && windowed.h === 732,
            `${width}×${height} with the bars: ${JSON.stringify(windowed)}, not twice 656×366`);
      await page.screenshot({ path: path.join(t.workDir, `page-${width}x${height}.png`) });
      await page.click("#full-screen");
      await page.waitForFunction(() => document.body.classList.contains("full"));
      check(!(await page.isVisible("header")) && !(await page.isVisible("#status")), "full screen keeps the bars");
      const full = await box();
      const want = Math.min(Math.floor(width / 640), Math.floor(height / 350));
      check(full.scale === String(want) && full.w === 656 * want && full.h === 366 * want,
            `${width}×${height} full screen: ${JSON.stringify(full)}, not ${want} × 656×366`);
      check(Number.isInteger(full.x) && Number.isInteger(full.y), "the picture is not on whole pixels");
      await page.screenshot({ path: path.join(t.workDir, `full-${width}x${height}.png`) });
      // Alt+Enter leaves full screen; the 4:3 shape keeps whole horizontal factors.
      await page.keyboard.press("Alt+Enter");
      await page.waitForFunction(() => !document.body.classList.contains("full"));
      await page.check("#shape43");
      const shaped = await box();
      const area = await page.evaluate(() => document.getElementById("area").getBoundingClientRect().height);
      const wide = Math.min(Math.floor(width / 640), Math.floor(area / 480));
      check(shaped.w === 656 * wide && Math.abs(shaped.h - 366 * wide * 480 / 350) < 0.1,
            `${width}×${height} in 4:3: ${JSON.stringify(shaped)}, not ${wide} × 656 wide and 4:3 high`);
      await page.screenshot({ path: path.join(t.workDir, `shape43-${width}x${height}.png`) });
    });
  }
  passed(before, "whole-pixel scale at 1366×768 and 1920×1080, full screen without bars, 4:3");
}

// ---- a teacher's own course ----
function teacherCourse() {
  const src = path.join(t.workDir, "teacher-course");
  const out = path.join(src, "out");
  fs.rmSync(src, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(src, "menu.txt"), "[M0]\nКурс учителя.\n$.\nДиктант учителя.{uchitel}\n#\n");
  fs.writeFileSync(path.join(src, "uchitel.les"), "@H\nДиктант учителя\n@T\nТекст диктанта учителя.\n#\n");
  const r = spawnSync(path.join(t.binDir, "lessonc"), ["build", "--class", "5", "-o", out, path.join(src, "menu.txt"), src]);
  if (r.status !== 0) throw new Error("lessonc build failed: " + r.stderr);
  const bad = path.join(src, "bad");
  fs.mkdirSync(bad);
  fs.writeFileSync(path.join(bad, "600.ovl"), Buffer.from("это не меню"));
  fs.writeFileSync(path.join(bad, "600.cod"), Buffer.alloc(100, 0x33));
  fs.writeFileSync(path.join(bad, "700.ovl"), fs.readFileSync(path.join(out, "500.ovl")));
  return { good: [path.join(out, "500.ovl"), path.join(out, "500.cod")],
           bad: [path.join(bad, "600.ovl"), path.join(bad, "600.cod"), path.join(bad, "700.ovl")] };
}

async function ownCourse() {
  const before = failures;
  const files = teacherCourse();
  await withContext({}, async (context) => {
    const teacher = await context.newPage();
    await openTeacher(teacher, t.base + "teacher.html");
    await teacher.click("#tools summary");
    await teacher.setInputFiles("#course-file", files.bad);
    await teacher.waitForFunction(() => /не принят/.test(document.getElementById("status").textContent));
    const said = await teacher.textContent("#status");
    check(/6 класс не принят: Файл меню не читается/.test(said), "a broken 600.ovl was not refused: " + said);
    check(/7 класс: нужны оба файла/.test(said), "a lone 700.ovl was not refused: " + said);
    // The good pair, dropped on the drop zone.
    const payload = files.good.map((f) => ({ name: path.basename(f), bytes: Array.from(fs.readFileSync(f)) }));
    await teacher.evaluate((list) => {
      const dt = new DataTransfer();
      for (const f of list) dt.items.add(new File([new Uint8Array(f.bytes)], f.name));
      document.getElementById("course-drop").dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, payload);
    await teacher.waitForFunction(() => /5 класс: свой курс сохранён/.test(document.getElementById("status").textContent));
    check(/5 класс: свой курс/.test(await teacher.textContent("#course-list")), "the kept class is not listed");
    await teacher.screenshot({ path: path.join(t.workDir, "teacher-course.png") });

    const pupil = await context.newPage();
    const cdp = await context.newCDPSession(pupil);
    await pupil.goto(t.base + "index.html");
    await type(pupil, cdp, toClass(0));
    check(screenHas(await screenOf(pupil), "Диктант учителя"), "the pupil page does not use the teacher's course");
    // Class 6 keeps the built-in course.
    await pupil.goto(t.base + "index.html");
    await type(pupil, cdp, toClass(1));
    check(screenHas(await screenOf(pupil), "Урок шестого класса"), "class 6 lost its built-in course");

    teacher.once("dialog", (d) => d.accept());
    await teacher.click("#course-reset");
    await teacher.waitForFunction(() => /Встроенный курс возвращён/.test(document.getElementById("status").textContent));
    await pupil.goto(t.base + "index.html");
    await type(pupil, cdp, toClass(0));
    check(screenHas(await screenOf(pupil), "Первый урок"), "the built-in course did not come back");
  });
  passed(before, "a teacher's course is checked, kept, used by the pupil page, and given back");
}

// ---- leaving the page during a lesson ----
async function leavePrompt() {
  const before = failures;
  await withContext({}, async (context) => {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await page.goto(t.base + "index.html");
    let asked = null;
    page.on("dialog", (d) => { asked = d.type(); d.dismiss(); });
    await type(page, cdp, toClass(0));
    const leave = async () => {
      asked = null;
      const marker = await page.evaluate(() => (window.stayMarker = Math.random()));
      await page.evaluate(() => setTimeout(() => location.reload(), 0));
      await page.waitForTimeout(700);
      return page.evaluate((m) => window.stayMarker === m, marker).catch(() => false);
    };
    check(!(await leave()) && asked === null, "leaving at the menu asked: " + asked);
    await type(page, cdp, toClass(0));
    await type(page, cdp, [[t.named("Enter")]]);  // into the lesson
    check(await leave() && asked === "beforeunload", "leaving in a lesson did not ask (" + asked + ")");
  });
  passed(before, "leaving the page in a lesson asks first, at the menu it does not");
}

async function run(handed) {
  t = handed;
  await pupilPage();
  await teacherPin();
  await tableNotice();
  await offline();
  await errors();
  await fullScreen();
  await ownCourse();
  await leavePrompt();
}

module.exports = { run, openTeacher };
