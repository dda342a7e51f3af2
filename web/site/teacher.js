// The teacher's page, behind the teacher's PIN: the tutor and the two key
// setup programs, the Scroll Lock toggle (the lessons' raw scripts with their
// answers), the key table's download, upload and reset, the teacher's own
// course, and the results kept in this browser.
import { runProgram, say, seedArgs } from "./run.js";
import { setupScreen } from "./screen.js";
import { pinIsSet, setPin, pinMatches, markOpen, isOpen } from "./pin.js";
import { storedTable, storeTable, forgetTable, describeUntypeable, saveFile, TABLE, TABLE_BYTES } from "./keytable.js";
import { keptClasses, keepClass, forgetCourse, sortCourseFiles } from "./course.js";
import { keptLines, clearResults, jsonlText, csvText, resultsFileName } from "./results.js";

const $ = (id) => document.getElementById(id);
const PROGRAMS = ["tutor", "keyletters", "keysigns"];
const params = new URLSearchParams(location.search);
const program = PROGRAMS.includes(params.get("program")) ? params.get("program") : "tutor";
let controller = null;

// ---- the PIN ----
function askPin() {
  return new Promise((resolve) => {
    const form = $("pin"), input = $("pin-input"), again = $("pin-again");
    const first = !pinIsSet();
    form.querySelector(".ask").textContent = first
      ? "Придумайте PIN учителя (не меньше 4 знаков) и введите его дважды. Он закрывает эту страницу от учеников."
      : "Введите PIN учителя.";
    again.hidden = !first;
    form.querySelector("button").textContent = first ? "Задать PIN" : "Войти";
    input.focus();
    form.addEventListener("submit", async (e) => {
      e.preventDefault();
      const why = form.querySelector(".why");
      if (first) {
        if (input.value.length < 4) { why.textContent = "PIN короче 4 знаков."; return; }
        if (input.value !== again.value) { why.textContent = "PIN и его повтор не совпадают."; return; }
        if (!(await setPin(input.value))) { why.textContent = "Браузер не даёт сохранить PIN."; return; }
      } else if (!(await pinMatches(input.value))) {
        why.textContent = "Неверный PIN.";
        input.value = "";
        return;
      }
      form.hidden = true;
      resolve();
    });
  });
}

// ---- the key table ----
function setupTableButtons() {
  $("table-download").addEventListener("click", async () => {
    let bytes = storedTable();
    if (!bytes) bytes = new Uint8Array(await (await fetch(TABLE)).arrayBuffer());
    saveFile(bytes, TABLE);
    $("screen").focus();
  });
  const upload = $("table-file");
  $("table-upload").addEventListener("click", () => upload.click());
  upload.addEventListener("change", async () => {
    const file = upload.files[0];
    upload.value = "";
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length !== TABLE_BYTES) {
      say(`${file.name}: таблица клавиш занимает ровно ${TABLE_BYTES} байт, а в файле ${bytes.length}. Файл не принят.`);
      return;
    }
    const why = describeUntypeable(bytes);
    if (why && !confirm(`${file.name}: ${why}\nВсё равно взять эту таблицу?`)) {
      say(`${file.name} не принят: ${why}`);
      return;
    }
    if (!storeTable(bytes)) { say("Таблицу не удалось сохранить в браузере."); return; }
    location.reload();  // the program reads the table when it starts
  });
  $("table-reset").addEventListener("click", () => {
    if (!confirm("Вернуть таблицу клавиш, которая пришла с курсом?")) return;
    forgetTable();
    location.reload();
  });
}

// ---- Scroll Lock ----
function showScrollLock(on) {
  const b = $("scroll-lock");
  b.classList.toggle("on", on);
  b.setAttribute("aria-pressed", on ? "true" : "false");
}

// ---- the teacher's course ----
async function listCourse() {
  const list = $("course-list");
  list.textContent = "";
  const kept = await keptClasses();
  for (const c of kept.sort((a, b) => a.klass - b.klass)) {
    const li = document.createElement("li");
    li.textContent = `${c.klass} класс: свой курс (${c.klass}00.ovl ${c.menuBytes} байт, ` +
      `${c.klass}00.cod ${c.lessonBytes} байт), загружен ${new Date(c.saved).toLocaleString("ru")}`;
    list.appendChild(li);
  }
  if (!kept.length) {
    const li = document.createElement("li");
    li.textContent = "Все классы: встроенный курс.";
    list.appendChild(li);
  }
  $("course-reset").disabled = !kept.length;
}

async function takeCourseFiles(fileList) {
  const { classes, problems } = await sortCourseFiles(fileList);
  const told = [...problems];
  let kept = 0;
  for (const [klass, { menu, lessons }] of classes) {
    const verdict = controller ? controller.checkCourse(menu, lessons) : null;
    if (verdict === null) { told.push(`${klass} класс: программа ещё не готова, повторите через секунду.`); continue; }
    if (verdict.startsWith("E")) { told.push(`${klass} класс не принят: ${verdict.slice(1)}`); continue; }
    if (verdict.startsWith("W") && !confirm(`${klass} класс: ${verdict.slice(1)}\nВсё равно взять этот курс?`)) {
      told.push(`${klass} класс не принят: ${verdict.slice(1)}`);
      continue;
    }
    try {
      await keepClass(klass, menu, lessons);
      told.push(`${klass} класс: свой курс сохранён; программы возьмут его при следующем запуске.`);
      ++kept;
    } catch (e) {
      told.push(`${klass} класс: браузер не дал сохранить файлы (${e.message}).`);
    }
  }
  say(told.join(" "));
  await listCourse();
  return kept;
}

function setupCourse() {
  const input = $("course-file"), drop = $("course-drop");
  $("course-choose").addEventListener("click", () => input.click());
  input.addEventListener("change", async () => {
    const files = Array.from(input.files);
    input.value = "";
    await takeCourseFiles(files);
  });
  drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", async (e) => {
    e.preventDefault();
    drop.classList.remove("over");
    await takeCourseFiles(Array.from(e.dataTransfer.files));
  });
  $("course-reset").addEventListener("click", async () => {
    if (!confirm("Забыть свой курс и вернуть встроенный во всех классах?")) return;
    await forgetCourse();
    say("Встроенный курс возвращён; программы возьмут его при следующем запуске.");
    await listCourse();
  });
  listCourse();
}

// ---- the results kept in this browser ----
async function countResults() {
  let lines = [];
  try {
    lines = await keptLines();
  } catch (e) {
    $("results-count").textContent = "Хранилище браузера недоступно: результаты не сохраняются.";
    return lines;
  }
  $("results-count").textContent = `Сейчас их ${lines.length}.`;
  for (const id of ["results-download", "results-csv", "results-clear"]) $(id).disabled = !lines.length;
  return lines;
}

function setupResults() {
  $("results-download").addEventListener("click", async () => {
    saveFile(new TextEncoder().encode(jsonlText(await countResults())), resultsFileName("jsonl"), "application/x-ndjson");
  });
  $("results-csv").addEventListener("click", async () => {
    saveFile(new TextEncoder().encode(csvText(await countResults())), resultsFileName("csv"), "text/csv");
  });
  $("results-clear").addEventListener("click", async () => {
    const n = (await countResults()).length;
    if (!confirm(`Удалить из этого браузера все результаты (${n})? Скачайте их перед этим, если они нужны.`)) return;
    await clearResults();
    say("Результаты удалены из этого браузера.");
    await countResults();
  });
  $("tools").addEventListener("toggle", countResults);
  countResults();
}

async function main() {
  if (location.protocol === "file:") return;
  const screen = setupScreen({ canvas: $("screen"), area: $("area"), fullButton: $("full-screen"),
                               shapeBox: $("shape43") });
  if (!isOpen()) await askPin();
  markOpen();
  document.body.classList.add("open");
  document.querySelectorAll("header a[data-program]").forEach((a) => {
    const p = new URLSearchParams(location.search);
    p.set("program", a.dataset.program);
    a.href = "?" + p.toString();
    if (a.dataset.program === program) a.classList.add("current");
  });
  document.title = { tutor: "Учитель: тренажёр", keyletters: "Учитель: клавиши букв",
                     keysigns: "Учитель: клавиши знаков" }[program];
  setupTableButtons();
  setupCourse();
  setupResults();
  $("scroll-lock").addEventListener("click", () => {
    if (controller) controller.setScrollLock(!controller.scrollLock());
    $("screen").focus();
  });
  controller = await runProgram({
    program,
    args: seedArgs(params),
    scrollLockKey: true,
    keyFilter: screen.takesKey,
    onScrollLock: showScrollLock,
  });
}

main();
