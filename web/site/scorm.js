// The pupil page inside a learning platform (an LMS) that runs it as a SCORM
// package, version 1.2 or 2004: the platform's run-time object is found the
// standard way (up the frames that hold the page, then the window that opened
// it), the learner's name stands ready in the name entry, every finished
// lesson becomes an interaction with its result, the score and the status
// follow the run's marks, and the records go into the suspend data so that a
// returning pupil sees the earlier rows of the results log. Without a
// platform the page is the ordinary pupil page.
//
// Every call is checked: an error the platform reports goes to the console
// with its text, and the lesson goes on.

const LIMITS = {
  "1.2": { suspend: 4096, identifier: 255, response: 255 },
  "2004": { suspend: 64000, identifier: 4000, response: 4000 },
};
const DEFAULT_MASTERY = 60;  // per cent, when the platform states none

function findApi(win, name) {
  for (let depth = 0; win && depth < 16; ++depth) {
    try {
      if (win[name]) return win[name];
      if (win.parent === win) break;
      win = win.parent;
    } catch (e) {
      return null;  // a frame of another site: no further
    }
  }
  return null;
}

// { api, version } of the platform around this page, or null.
export function findLms(win = window) {
  for (const [name, version] of [["API_1484_11", "2004"], ["API", "1.2"]]) {
    let api = findApi(win, name);
    if (!api) {
      try {
        if (win.opener) api = findApi(win.opener, name);
      } catch (e) { /* an opener of another site */ }
    }
    if (api) return { api, version };
  }
  return null;
}

// "Фамилия, Имя" as the platforms give a learner's name.
export function splitLearnerName(text) {
  const s = String(text || "").trim();
  if (!s) return null;
  const comma = s.indexOf(",");
  if (comma < 0) return { surname: s, name: "" };
  return { surname: s.slice(0, comma).trim(), name: s.slice(comma + 1).trim() };
}

const LATIN = {
  а: "a", б: "b", в: "v", г: "g", д: "d", е: "e", ё: "e", ж: "zh", з: "z", и: "i", й: "y", к: "k",
  л: "l", м: "m", н: "n", о: "o", п: "p", р: "r", с: "s", т: "t", у: "u", ф: "f", х: "kh", ц: "ts",
  ч: "ch", ш: "sh", щ: "shch", ъ: "", ы: "y", ь: "", э: "e", ю: "yu", я: "ya",
};

// The interaction's identifier: the class and the lesson title in Latin
// letters, digits and hyphens (both versions take that, and a teacher can read it).
export function interactionId(record, limit = 255) {
  const title = Array.from(String(record.lesson || "").toLowerCase(), (ch) => (ch in LATIN ? LATIN[ch] : ch))
    .join("").replace(/[^a-z0-9]+/g, "-").replace(/^-+|-+$/g, "");
  return `class${record.class}-${title || "lesson"}`.slice(0, limit);
}

function pad(n, width = 2) { return String(Math.floor(n)).padStart(width, "0"); }

// A span of milliseconds as each version writes one.
export function timespan(ms, version) {
  const cs = Math.max(0, Math.round(ms / 10));
  const h = Math.floor(cs / 360000), m = Math.floor(cs / 6000) % 60, s = (cs % 6000) / 100;
  if (version === "2004") return `PT${h}H${m}M${s.toFixed(2).replace(/\.00$/, "")}S`;
  return `${pad(h, 4)}:${pad(m)}:${s.toFixed(2).padStart(5, "0")}`;
}

// The record's finishing time: 1.2 takes the clock time, 2004 date and time.
function finishedAt(record, version) {
  const m = /^(\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)/.exec(String(record.finished || ""));
  if (!m) return null;
  return version === "2004" ? `${m[1]}T${m[2]}` : m[2];
}

function spanOf(record) {
  const a = Date.parse(record.started), b = Date.parse(record.finished);
  return Number.isFinite(a) && Number.isFinite(b) && b >= a ? b - a : 0;
}

// What the results log needs of a record, for the suspend data.
function kept(record) {
  const { class: cls, lesson, questions, letters, signs, joins, mark, gave_up, version } = record;
  return { class: cls, lesson, questions, letters, signs, joins, mark, gave_up, version };
}

// The newest records that fit in `limit` characters of JSON, oldest left out first.
export function suspendText(records, limit) {
  let from = 0;
  let text = JSON.stringify(records);
  while (text.length > limit && from < records.length) text = JSON.stringify(records.slice(++from));
  return text.length > limit ? "[]" : text;
}

export class LmsSession {
  constructor({ api, version }, now = () => Date.now()) {
    this.api = api;
    this.version = version;
    this.v2004 = version === "2004";
    this.limits = LIMITS[version];
    this.now = now;
    this.started = now();
    this.records = [];      // this run's
    this.earlier = [];      // from the suspend data
    this.finished = false;
    this.initialized = this.call(this.v2004 ? "Initialize" : "LMSInitialize", "") === "true";
    if (!this.initialized) return;
    this.interactions = parseInt(this.get("cmi.interactions._count"), 10) || 0;
    // The suspend data of an attempt the pupil comes back to.
    const resumed = this.get(this.v2004 ? "cmi.entry" : "cmi.core.entry") === "resume";
    try {
      const saved = JSON.parse((resumed && this.get("cmi.suspend_data")) || "[]");
      if (Array.isArray(saved)) this.earlier = saved.filter((r) => r && r.version === 1);
    } catch (e) {
      console.warn("LMS: the suspend data is not the tutor's; it is left alone");
    }
    this.pupilName = splitLearnerName(this.get(this.v2004 ? "cmi.learner_name" : "cmi.core.student_name"));
    const mastery = parseFloat(this.get(this.v2004 ? "cmi.scaled_passing_score" : "cmi.student_data.mastery_score"));
    this.passAt = Number.isFinite(mastery) ? (this.v2004 ? mastery * 100 : mastery) : DEFAULT_MASTERY;
    if (this.v2004) {
      if (this.get("cmi.completion_status") !== "completed") this.set("cmi.completion_status", "incomplete");
    } else if (["not attempted", ""].includes(this.get("cmi.core.lesson_status"))) {
      this.set("cmi.core.lesson_status", "incomplete");
    }
    this.commit();
  }

  // ---- the calls, each checked
  call(name, ...args) {
    let result = "";
    try {
      result = String(this.api[name](...args));
    } catch (e) {
      console.warn(`LMS ${name}: ${e.message}`);
      return "";
    }
    const code = String(this.api[this.v2004 ? "GetLastError" : "LMSGetLastError"]());
    if (code !== "0" && code !== "") {
      const text = this.api[this.v2004 ? "GetErrorString" : "LMSGetErrorString"](code);
      console.warn(`LMS ${name}(${args.map((a) => JSON.stringify(a)).join(", ")}): error ${code}: ${text}`);
    }
    return result;
  }
  get(element) { return this.call(this.v2004 ? "GetValue" : "LMSGetValue", element); }
  set(element, value) { return this.call(this.v2004 ? "SetValue" : "LMSSetValue", element, String(value)); }
  commit() { return this.call(this.v2004 ? "Commit" : "LMSCommit", ""); }

  // The records of earlier runs, for the results log.
  earlierRecords() { return this.earlier.slice(); }

  // One finished lesson, as the tutor hands its record over (one JSON line).
  record(line) {
    if (!this.initialized || this.finished) return;
    let r;
    try {
      r = JSON.parse(line);
    } catch (e) {
      console.warn("LMS: a record that is not JSON: " + line);
      return;
    }
    this.records.push(r);
    const p = `cmi.interactions.${this.interactions++}.`;
    this.set(p + "id", interactionId(r, this.limits.identifier));
    this.set(p + "type", this.v2004 ? "other" : "performance");
    const time = finishedAt(r, this.version);
    if (time) this.set(p + (this.v2004 ? "timestamp" : "time"), time);
    const pair = (name, v) => `${name} ${(v || [0, 0])[1]}/${(v || [0, 0])[0]}`;
    const response = [pair("questions", r.questions), pair("letters", r.letters), pair("signs", r.signs),
                      pair("joins", r.joins), r.gave_up ? "gave up" : `mark ${r.mark}`].join("; ");
    this.set(p + (this.v2004 ? "learner_response" : "student_response"), response.slice(0, this.limits.response));
    const result = r.gave_up ? "neutral" : r.mark >= 4 ? "correct" : this.v2004 ? "incorrect" : "wrong";
    this.set(p + "result", result);
    this.set(p + "latency", timespan(spanOf(r), this.version));
    this.score();
    this.set("cmi.suspend_data", suspendText([...this.earlier, ...this.records].map(kept), this.limits.suspend));
    this.set(this.v2004 ? "cmi.session_time" : "cmi.core.session_time", timespan(this.now() - this.started, this.version));
    this.commit();
  }

  // The mean mark of the run's graded lessons, as per cent (mark × 20).
  score() {
    const marks = this.records.filter((r) => !r.gave_up && Number.isInteger(r.mark)).map((r) => r.mark);
    if (!marks.length) return;
    const raw = Math.min(100, Math.max(0, Math.round((marks.reduce((a, b) => a + b, 0) / marks.length) * 20)));
    const passed = raw >= this.passAt;
    if (this.v2004) {
      this.set("cmi.score.min", 0);
      this.set("cmi.score.max", 100);
      this.set("cmi.score.raw", raw);
      this.set("cmi.score.scaled", raw / 100);
      this.set("cmi.completion_status", "completed");
      this.set("cmi.success_status", passed ? "passed" : "failed");
    } else {
      this.set("cmi.core.score.min", 0);
      this.set("cmi.core.score.max", 100);
      this.set("cmi.core.score.raw", raw);
      this.set("cmi.core.lesson_status", passed ? "passed" : "failed");
    }
  }

  // The pupil leaves (the exit dialog, or the page is closed): once only.
  finish() {
    if (!this.initialized || this.finished) return;
    this.finished = true;
    this.set(this.v2004 ? "cmi.session_time" : "cmi.core.session_time", timespan(this.now() - this.started, this.version));
    // Suspended, so that the next launch resumes with the suspend data.
    this.set(this.v2004 ? "cmi.exit" : "cmi.core.exit", "suspend");
    this.commit();
    this.call(this.v2004 ? "Terminate" : "LMSFinish", "");
  }
}

// The session with the platform around this page, or null without one.
export function connectLms(win = window) {
  const found = findLms(win);
  if (!found) return null;
  const session = new LmsSession(found);
  return session.initialized ? session : null;
}
