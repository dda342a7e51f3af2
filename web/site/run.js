// What both pages do to start a program: the service worker for offline
// use, the files with a progress bar, the kept key table and teacher's
// course, the program in the canvas, errors in Russian in the message box.
// Elements used (by id): screen, area, progress, message, status, ended,
// restart.
import { loadProgram, LoadError } from "./loader.js";
import { startProgram } from "./program.js";
import { storedTable, storeTable, describeUntypeable, TABLE } from "./keytable.js";
import { keptCourseFiles } from "./course.js";

const $ = (id) => document.getElementById(id);

export function say(text) { $("status").textContent = text; }

export function showMessage(text) {
  const box = $("message");
  box.querySelector(".text").textContent = text;
  box.hidden = false;
  $("progress").hidden = true;
}

export function registerServiceWorker() {
  if (!("serviceWorker" in navigator)) return Promise.resolve(null);
  return navigator.serviceWorker.register("sw.js").catch(() => null);
}

function showProgress(done, total) {
  const bar = $("progress");
  bar.hidden = false;
  bar.querySelector("progress").max = total || 1;
  bar.querySelector("progress").value = done;
  const kb = (n) => Math.round(n / 1024);
  bar.querySelector(".text").textContent = `Загрузка: ${kb(done)} из ${kb(total)} КБ`;
}

// options: program, args, scrollLockKey, keyFilter, onStarted(controller),
// onRecord, onLesson, onScrollLock, onEnd(code), pupilName, earlierRecords,
// offline (false: no service worker, as inside a learning platform). Resolves
// to the controller, or null when the program could not start (the message
// box tells why).
export async function runProgram(options) {
  if (options.offline !== false) registerServiceWorker();
  let loaded;
  try {
    loaded = await loadProgram(options.program, showProgress);
  } catch (e) {
    showMessage(e instanceof LoadError ? e.message
      : "Страница не смогла загрузить программу: " + e.message + ". Обновите страницу (F5).");
    return null;
  }
  const files = await keptCourseFiles();
  const table = storedTable();
  if (table) files.set(TABLE, table);
  let controller = null;
  controller = startProgram(options.program, loaded, $("screen"), {
    args: options.args,
    files,
    scrollLockKey: options.scrollLockKey,
    keyFilter: options.keyFilter,
    onPresent() { $("progress").hidden = true; },
    onTable(bytes) {
      if (!storeTable(bytes)) {
        say("Таблицу клавиш не удалось сохранить в браузере: скачайте её файлом.");
        return;
      }
      // The setup programs may leave letters without a key (Del, or Enter too early).
      const why = describeUntypeable(bytes);
      say("Таблица клавиш сохранена в этом браузере." + (why ? " Внимание: " + why : ""));
    },
    onEnd(code) {
      const ended = $("ended");
      ended.querySelector(".code").textContent = code === 0 ? "" : ` (код ${code})`;
      ended.hidden = false;
      if (options.onLesson) options.onLesson(false);
      if (options.onEnd) options.onEnd(code);
    },
    onFailure: showMessage,
    onRecord: options.onRecord,
    onLesson: options.onLesson,
    onScrollLock: options.onScrollLock,
    pupilName: options.pupilName,
    earlierRecords: options.earlierRecords,
  });
  window.tutor = controller;
  $("restart").addEventListener("click", () => location.reload());
  if (options.onStarted) options.onStarted(controller);
  return controller;
}

export function seedArgs(params) {
  const seed = params.get("seed");
  return seed !== null && /^\d+$/.test(seed) ? ["--seed", seed] : [];
}
