// One of the three programs running in a canvas: writes the data files into
// the program's folder, draws what the program presents, queues keys for it,
// plays the speaker, and tells the page what happens (the key table written,
// the program ended, a run-time failure). Pages build on this; it has no
// buttons of its own.
import { TUTOR_SCAN_CODES, TUTOR_MOD, tutorKeyText } from "./keymap.js";
import { TABLE, TABLE_BYTES } from "./keytable.js";

const DIR = "/tutor";  // the programs' folder and working folder
const BELL_HZ = 896, BELL_MS = 250;  // the BIOS beep

// Browser keys that stay the browser's (reload, close, full screen, tools).
function browserOwns(e) {
  if (e.metaKey) return true;
  if (e.code === "F5" || e.code === "F11" || e.code === "F12") return true;
  return e.ctrlKey && !e.altKey && ["KeyR", "KeyW", "KeyT", "KeyN", "KeyQ", "KeyL"].includes(e.code);
}

// The speaker: a square wave, allowed to sound after the first key.
class Speaker {
  constructor() { this.audio = null; this.toneHz = 0; this.bellTimer = null; }
  start() {
    if (this.audio) { if (this.audio.state === "suspended") this.audio.resume(); return; }
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    try {
      this.audio = new Ctx();
      this.osc = this.audio.createOscillator();
      this.gain = this.audio.createGain();
      this.osc.type = "square";
      this.gain.gain.value = 0;
      this.osc.connect(this.gain).connect(this.audio.destination);
      this.osc.start();
    } catch (e) {
      this.audio = null;
    }
  }
  sound(hz) {
    if (!this.audio) return;
    const t = this.audio.currentTime;
    if (hz >= 20 && hz <= 20000) {
      this.osc.frequency.setValueAtTime(hz, t);
      this.gain.gain.setValueAtTime(0.05, t);
    } else {
      this.gain.gain.setValueAtTime(0, t);
    }
  }
  tone(hz) {
    this.toneHz = hz;
    if (this.bellTimer === null) this.sound(hz);
  }
  bell() {
    if (this.toneHz || this.bellTimer !== null) return;
    this.sound(BELL_HZ);
    this.bellTimer = setTimeout(() => { this.bellTimer = null; this.sound(this.toneHz); }, BELL_MS);
  }
}

function sameBytes(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// Starts `loaded` (what loader.loadProgram gave) in `canvas`.
// options: args (program arguments), files (Map name -> bytes written over
// the loaded data files), scrollLockKey (the Scroll Lock key toggles it),
// onTable(bytes) (the program wrote another key table), onEnd(code),
// onFailure(message), onPresent(), onRecord(line) (a finished lesson's
// record), onLesson(inProgress) (a lesson began or ended),
// keyFilter(event) (true: the page takes the key).
export function startProgram(program, loaded, canvas, options) {
  const ctx = canvas.getContext("2d");
  const speaker = new Speaker();
  const queue = [];
  const shiftDown = { ShiftLeft: false, ShiftRight: false };
  let waiter = null;  // resolves the program's wait early when a key comes
  let waitingForKey = false;
  let scrollLock = false;
  let imageData = null;
  let runtimeReady = false;
  let textPtr = 0;
  let tableBaseline = null;  // the table as the program found it, or last written
  let frames = 0;

  function wake() {
    if (waiter) { const w = waiter; waiter = null; w(); }
  }
  function tableInFolder() {
    try {
      return Module.FS.readFile(DIR + "/" + TABLE);
    } catch (e) {
      return null;
    }
  }
  // The setup programs write the table while they run: hand on what they wrote.
  function keepWrittenTable() {
    if (!runtimeReady) return;
    const now = tableInFolder();
    if (!now || now.length !== TABLE_BYTES || sameBytes(now, tableBaseline)) return;
    tableBaseline = new Uint8Array(now);
    if (options.onTable) options.onTable(tableBaseline);
  }

  window.addEventListener("keydown", (e) => {
    if (e.target && (e.target.tagName === "INPUT" || e.target.tagName === "BUTTON" && e.code === "Enter")) return;
    if (options.keyFilter && options.keyFilter(e)) return;
    speaker.start();
    if (e.code in shiftDown) { shiftDown[e.code] = true; e.preventDefault(); return; }
    if (e.code === "ScrollLock") {
      if (options.scrollLockKey) { controller.setScrollLock(!scrollLock); e.preventDefault(); }
      return;
    }
    const scan = TUTOR_SCAN_CODES[e.code] || 0;
    const text = tutorKeyText(e);
    if (!scan && !text) return;
    let mods = 0;
    if (e.shiftKey) {
      if (shiftDown.ShiftRight) mods |= TUTOR_MOD.shiftRight;
      if (shiftDown.ShiftLeft || !shiftDown.ShiftRight) mods |= TUTOR_MOD.shiftLeft;
    }
    const altGr = e.getModifierState && e.getModifierState("AltGraph");
    if (e.ctrlKey || altGr) mods |= TUTOR_MOD.ctrl;
    if (e.altKey || altGr) mods |= TUTOR_MOD.alt;
    if (!browserOwns(e)) e.preventDefault();
    queue.push({ scan, text, mods });
    wake();
  });
  window.addEventListener("keyup", (e) => {
    if (e.code in shiftDown) shiftDown[e.code] = false;
  });
  window.addEventListener("blur", () => { shiftDown.ShiftLeft = shiftDown.ShiftRight = false; });

  // ---- the program's side (called from the front end) ----
  const page = {
    present(pixels, width, height) {
      if (canvas.width !== width || canvas.height !== height || !imageData) {
        canvas.width = width;
        canvas.height = height;
        imageData = ctx.createImageData(width, height);
      }
      imageData.data.set(pixels);
      ctx.putImageData(imageData, 0, 0);
      // Beyond the picture the border colour goes on.
      document.body.style.setProperty("--border", `rgb(${pixels[0]},${pixels[1]},${pixels[2]})`);
      if (frames++ === 0 && options.onPresent) options.onPresent();
    },
    nextKey() { return queue.length ? queue.shift() : null; },
    scrollLock() { return scrollLock; },
    wait(ms, forKey) {
      if (forKey) keepWrittenTable();
      if (queue.length) return Promise.resolve();
      waitingForKey = forKey;
      return new Promise((resolve) => {
        let timer = 0;
        const done = () => { clearTimeout(timer); waiter = null; waitingForKey = false; resolve(); };
        waiter = done;
        if (ms <= 0) {
          // A bare yield: a message comes back sooner than a zero timeout.
          const ch = new MessageChannel();
          ch.port1.onmessage = () => { if (waiter === done) done(); };
          ch.port2.postMessage(0);
        } else {
          timer = setTimeout(() => { if (waiter === done) done(); }, ms);
        }
      });
    },
    tone(hz) { speaker.tone(hz); },
    bell() { speaker.bell(); },
    ending(code) {
      keepWrittenTable();
      controller.exitCode = code;
      if (options.onEnd) options.onEnd(code);
    },
  };
  const lesson = (inProgress) => { if (options.onLesson) options.onLesson(inProgress); };

  let failed = false;
  function fail(message) {
    if (failed) return;
    failed = true;
    if (options.onFailure) options.onFailure(message);
  }

  const controller = {
    program,
    exitCode: null,
    // The 4000 bytes of text memory, character then attribute, row by row.
    textMemory() {
      if (!textPtr) return null;
      return Array.from(Module.HEAPU8.subarray(textPtr, textPtr + 4000));
    },
    // The program waits for a key and has taken every key typed so far.
    idle() { return runtimeReady && waitingForKey && queue.length === 0; },
    frames() { return frames; },
    scrollLock() { return scrollLock; },
    setScrollLock(on) {
      scrollLock = on;
      if (options.onScrollLock) options.onScrollLock(on);
      wake();
    },
    // The course check of the program's library (see course_check.cpp):
    // "" when the menu and lesson file are sound, else the reason.
    checkCourse(menuBytes, lessonBytes) {
      if (!runtimeReady) return null;
      const m = Module._malloc(menuBytes.length + 1), l = Module._malloc(lessonBytes.length + 1);
      try {
        Module.HEAPU8.set(menuBytes, m);
        Module.HEAPU8.set(lessonBytes, l);
        return Module.UTF8ToString(Module._tutor_check_course(m, menuBytes.length, l, lessonBytes.length));
      } finally {
        Module._free(m);
        Module._free(l);
      }
    },
  };

  const files = new Map(loaded.data);
  if (options.files) for (const [name, bytes] of options.files) files.set(name, bytes);
  const wasmName = loaded.wasmName;
  window.Module = {
    arguments: options.args || [],
    thisProgram: DIR + "/" + program,
    print: (s) => console.log(s),
    printErr: (s) => console.warn(s),
    tutorPage: page,
    // The results journal hands over each record (one JSON line) here.
    tutorRecord: options.onRecord ? (line) => { lesson(false); options.onRecord(line); } : undefined,
    // What a learning platform knows: the pupil's name for the name entry, and
    // the records of earlier runs for the results log.
    tutorPupilName: options.pupilName,
    tutorEarlierRecords: options.earlierRecords,
    // The WebAssembly file came with the page's own loader (with progress);
    // a broken one is told in Russian here.
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(loaded.wasm, imports).then(
        (r) => receive(r.instance, r.module),
        () => fail(`Файл программы ${wasmName} повреждён или не от этой версии страницы. ` +
                   "Положите на сервер файлы этой же сборки и обновите страницу (F5)."));
      return {};
    },
    preRun: [() => {
      Module.FS.mkdir(DIR);
      for (const [name, bytes] of files) Module.FS.writeFile(DIR + "/" + name, bytes);
      tableBaseline = tableInFolder();
      Module.FS.chdir(DIR);
      // A lesson begins when the tutor opens the class's lesson file (N00.cod)
      // for it, and ends with its record.
      const open = Module.FS.open;
      Module.FS.open = function (path) {
        const stream = open.apply(Module.FS, arguments);
        if (typeof path === "string" && /\.cod$/i.test(path)) lesson(true);
        return stream;
      };
    }],
    onRuntimeInitialized() {
      textPtr = Module._tutor_text_memory();
      runtimeReady = true;
    },
    onAbort: () => fail(`Программа ${program} остановилась из-за внутренней ошибки. ` +
                        "Обновите страницу (F5); если это повторяется, сообщите учителю."),
  };
  const script = document.createElement("script");
  script.src = URL.createObjectURL(new Blob([loaded.script], { type: "text/javascript" }));
  script.onerror = () => fail(`Файл программы ${loaded.scriptName} не запустился. ` +
                              "Положите на сервер файлы этой же сборки и обновите страницу (F5).");
  window.addEventListener("error", (e) => {
    if (e.filename === script.src) script.onerror();
  });
  document.body.appendChild(script);
  canvas.focus();
  return controller;
}
