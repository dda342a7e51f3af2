// The page around one of the three programs: loads the course and the key
// table into the program's folder, draws what the program presents, queues
// keys for it, plays the speaker, and keeps the teacher's key table in the
// browser's storage.
"use strict";

(() => {
  const PROGRAMS = ["tutor", "keyletters", "keysigns"];
  const DIR = "/tutor";            // the programs' folder and working folder
  const TABLE = "russ_key.tab";
  const TABLE_BYTES = 768;
  const STORE_KEY = "russtutor.russ_key.tab";

  const params = new URLSearchParams(location.search);
  const program = PROGRAMS.includes(params.get("program")) ? params.get("program") : "tutor";
  const args = [];
  const seed = params.get("seed");
  if (seed !== null && /^\d+$/.test(seed)) args.push("--seed", seed);

  const canvas = document.getElementById("screen");
  const ctx = canvas.getContext("2d");
  const status = document.getElementById("status");
  const ended = document.getElementById("ended");
  const scrollButton = document.getElementById("scroll-lock");

  function say(text) { status.textContent = text; }

  // ---- the key table in the browser's storage ----
  function storedTable() {
    try {
      const b64 = localStorage.getItem(STORE_KEY);
      if (!b64) return null;
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      return bytes.length === TABLE_BYTES ? bytes : null;
    } catch (e) {
      return null;
    }
  }
  function storeTable(bytes) {
    let s = "";
    for (const b of bytes) s += String.fromCharCode(b);
    try {
      localStorage.setItem(STORE_KEY, btoa(s));
      return true;
    } catch (e) {
      return false;
    }
  }
  let tableBaseline = null;  // the table as the program found it, or last saved
  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function tableInFolder() {
    try {
      return Module.FS.readFile(DIR + "/" + TABLE);
    } catch (e) {
      return null;
    }
  }
  // The setup programs write the table while they run: keep what they wrote.
  function keepWrittenTable() {
    if (!runtimeReady) return;
    const now = tableInFolder();
    if (!now || now.length !== TABLE_BYTES || sameBytes(now, tableBaseline)) return;
    tableBaseline = new Uint8Array(now);
    if (storeTable(now)) say("Таблица клавиш сохранена в этом браузере.");
    else say("Таблицу клавиш не удалось сохранить в браузере: скачайте её файлом.");
  }

  // ---- the data files: fetched at once, written before the program starts ----
  const filesReady = fetch("files.txt")
    .then((r) => { if (!r.ok) throw new Error("files.txt: " + r.status); return r.text(); })
    .then((text) => Promise.all(text.split("\n").map((n) => n.trim()).filter((n) => n).map((name) =>
      fetch(name).then((r) => {
        if (!r.ok) throw new Error(name + ": " + r.status);
        return r.arrayBuffer();
      }).then((buf) => [name, new Uint8Array(buf)]))));

  // ---- keys ----
  const queue = [];
  let waiter = null;        // resolves the program's wait early when a key comes
  let waitingForKey = false;
  let scrollLock = false;
  const shiftDown = { ShiftLeft: false, ShiftRight: false };

  function wake() {
    if (waiter) { const w = waiter; waiter = null; w(); }
  }
  function showScrollLock() {
    scrollButton.classList.toggle("on", scrollLock);
    scrollButton.setAttribute("aria-pressed", scrollLock ? "true" : "false");
  }
  scrollButton.addEventListener("click", () => { scrollLock = !scrollLock; showScrollLock(); canvas.focus(); });

  // Browser keys that stay the browser's (reload, close, full screen, tools).
  function browserOwns(e) {
    if (e.metaKey) return true;
    if (e.code === "F5" || e.code === "F11" || e.code === "F12") return true;
    return e.ctrlKey && !e.altKey && ["KeyR", "KeyW", "KeyT", "KeyN", "KeyQ", "KeyL"].includes(e.code);
  }

  window.addEventListener("keydown", (e) => {
    if (e.target && e.target.tagName === "INPUT") return;
    startAudio();
    if (e.code in shiftDown) { shiftDown[e.code] = true; e.preventDefault(); return; }
    if (e.code === "ScrollLock") { scrollLock = !scrollLock; showScrollLock(); e.preventDefault(); wake(); return; }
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

  // ---- the speaker: a square wave, allowed to sound after the first key ----
  let audio = null, osc = null, gain = null, toneHz = 0, bellTimer = null;
  function startAudio() {
    if (audio) { if (audio.state === "suspended") audio.resume(); return; }
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    try {
      audio = new Ctx();
      osc = audio.createOscillator();
      gain = audio.createGain();
      osc.type = "square";
      gain.gain.value = 0;
      osc.connect(gain).connect(audio.destination);
      osc.start();
    } catch (e) {
      audio = null;
    }
  }
  function sound(hz) {
    if (!audio) return;
    const t = audio.currentTime;
    if (hz >= 20 && hz <= 20000) {
      osc.frequency.setValueAtTime(hz, t);
      gain.gain.setValueAtTime(0.05, t);
    } else {
      gain.gain.setValueAtTime(0, t);
    }
  }
  const BELL_HZ = 896, BELL_MS = 250;  // the BIOS beep

  // ---- the program's side (called from the front end) ----
  let imageData = null;
  let runtimeReady = false;
  let textPtr = 0;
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
      document.body.style.backgroundColor = `rgb(${pixels[0]},${pixels[1]},${pixels[2]})`;
      page.frames++;
    },
    frames: 0,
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
    tone(hz) {
      toneHz = hz;
      if (bellTimer === null) sound(hz);
    },
    bell() {
      if (toneHz || bellTimer !== null) return;
      sound(BELL_HZ);
      bellTimer = setTimeout(() => { bellTimer = null; sound(toneHz); }, BELL_MS);
    },
    ending(code) {
      keepWrittenTable();
      window.tutor.exitCode = code;
      ended.querySelector(".code").textContent = code === 0 ? "" : ` (код ${code})`;
      ended.hidden = false;
    },
  };

  // Hooks for the page's tests and for anyone scripting the page.
  window.tutor = {
    program,
    exitCode: null,
    // The 4000 bytes of text memory, character then attribute, row by row.
    textMemory() {
      if (!textPtr) return null;
      return Array.from(Module.HEAPU8.subarray(textPtr, textPtr + 4000));
    },
    // The program waits for a key and has taken every key typed so far.
    idle() { return runtimeReady && waitingForKey && queue.length === 0; },
    frames() { return page.frames; },
  };

  // ---- key table buttons ----
  function download(bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = TABLE;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
  document.getElementById("table-download").addEventListener("click", async () => {
    let bytes = (runtimeReady && tableInFolder()) || storedTable();
    if (!bytes) bytes = new Uint8Array(await (await fetch(TABLE)).arrayBuffer());
    download(bytes);
    canvas.focus();
  });
  const upload = document.getElementById("table-file");
  document.getElementById("table-upload").addEventListener("click", () => upload.click());
  upload.addEventListener("change", async () => {
    const file = upload.files[0];
    upload.value = "";
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length !== TABLE_BYTES) {
      say(`${file.name}: таблица клавиш занимает ровно ${TABLE_BYTES} байт, а в файле ${bytes.length}. Файл не принят.`);
      return;
    }
    if (!storeTable(bytes)) { say("Таблицу не удалось сохранить в браузере."); return; }
    location.reload();  // the program reads the table when it starts
  });
  document.getElementById("table-reset").addEventListener("click", () => {
    if (!confirm("Вернуть таблицу клавиш, которая пришла с курсом?")) return;
    try { localStorage.removeItem(STORE_KEY); } catch (e) { /* nothing stored */ }
    location.reload();
  });
  document.querySelectorAll("nav a[data-program]").forEach((a) => {
    const p = new URLSearchParams(location.search);
    p.set("program", a.dataset.program);
    a.href = "?" + p.toString();
    if (a.dataset.program === program) a.classList.add("current");
  });
  document.getElementById("restart").addEventListener("click", () => location.reload());

  // ---- the program ----
  window.Module = {
    arguments: args,
    thisProgram: DIR + "/" + program,
    print: (s) => console.log(s),
    printErr: (s) => { console.warn(s); if (s.trim()) say(s); },
    tutorPage: page,
    preRun: [() => {
      Module.addRunDependency("course");
      filesReady.then((files) => {
        Module.FS.mkdir(DIR);
        for (const [name, bytes] of files) Module.FS.writeFile(DIR + "/" + name, bytes);
        const mine = storedTable();
        if (mine) Module.FS.writeFile(DIR + "/" + TABLE, mine);
        tableBaseline = tableInFolder();
        Module.FS.chdir(DIR);
        Module.removeRunDependency("course");
      }).catch((e) => say("Не удалось загрузить файлы курса: " + e.message));
    }],
    onRuntimeInitialized() {
      textPtr = Module._tutor_text_memory();
      runtimeReady = true;
    },
    onAbort: (what) => say("Программа остановилась с ошибкой: " + what),
  };
  document.title = { tutor: "Русский язык", keyletters: "Клавиши букв", keysigns: "Клавиши знаков" }[program];
  const script = document.createElement("script");
  script.src = program + ".js";
  script.onerror = () => say(program + ".js не загрузился.");
  document.body.appendChild(script);
  canvas.focus();
})();
