// The pupil's page: the tutor alone, with full screen and the picture's shape
// as the only controls, a notice when the key table kept in this browser
// leaves letters untypeable (with a one-click restore), and the results of
// finished lessons kept in the browser.
import { runProgram, say, seedArgs } from "./run.js";
import { setupScreen, keyboardLikelyMissing } from "./screen.js";
import { storedTable, forgetTable, describeUntypeable } from "./keytable.js";
import { keepResults } from "./results.js";
import { connectLms } from "./scorm.js";

const $ = (id) => document.getElementById(id);

function checkTable() {
  const table = storedTable();
  const why = table ? describeUntypeable(table) : "";
  const bar = $("table-notice");
  bar.hidden = !why;
  if (!why) return;
  bar.querySelector(".text").textContent = why + " Таблицу, по-видимому, испортили в программе настройки.";
}

if (location.protocol !== "file:") {
  const screen = setupScreen({ canvas: $("screen"), area: $("area"), fullButton: $("full-screen"),
                               shapeBox: $("shape43") });
  $("table-restore").addEventListener("click", () => {
    forgetTable();
    location.reload();
  });
  $("touch-notice").hidden = !keyboardLikelyMissing();
  checkTable();
  const results = keepResults({ onSaved: () => {}, onFailure: say });
  // Inside a learning platform the page reports there too (see scorm.js).
  const lms = connectLms();
  if (lms) window.addEventListener("pagehide", () => lms.finish());
  runProgram({
    program: "tutor",
    args: seedArgs(new URLSearchParams(location.search)),
    keyFilter: screen.takesKey,
    onRecord(line) {
      results.record(line);
      if (lms) lms.record(line);
    },
    onLesson: results.lesson,
    onEnd() {
      if (lms) lms.finish();
    },
    offline: !lms,
    pupilName: lms ? lms.pupilName : undefined,
    earlierRecords: lms ? lms.earlierRecords() : undefined,
  });
}
