// A teacher's own course: a class's menu file N00.ovl and lesson file N00.cod
// kept in the browser (IndexedDB), used by the pages in place of the built-in
// files of that class.
import { db, STORES } from "./storage.js";

const NAME = /^([5-9])00\.(ovl|cod)$/i;

// The kept files as a Map of file name -> bytes, for the program's folder.
export async function keptCourseFiles() {
  const files = new Map();
  try {
    for (const c of await db.getAll(STORES.course)) {
      files.set(c.klass + "00.ovl", new Uint8Array(c.menu));
      files.set(c.klass + "00.cod", new Uint8Array(c.lessons));
    }
  } catch (e) { /* no storage: the built-in course */ }
  return files;
}

// [{ klass, saved, menuBytes, lessonBytes }] of the kept classes.
export async function keptClasses() {
  try {
    return (await db.getAll(STORES.course)).map((c) => ({
      klass: c.klass, saved: c.saved, menuBytes: c.menu.byteLength, lessonBytes: c.lessons.byteLength }));
  } catch (e) {
    return [];
  }
}

export function keepClass(klass, menu, lessons) {
  return db.put(STORES.course, { klass, menu: menu.slice().buffer, lessons: lessons.slice().buffer,
                                 saved: new Date().toISOString() }, klass);
}

export function forgetCourse() { return db.clear(STORES.course); }

// Sorts chosen or dropped files into classes: { classes: Map(klass -> {menu,
// lessons}), problems: [Russian sentences] }. A class needs both files.
export async function sortCourseFiles(fileList) {
  const byClass = new Map();
  const problems = [];
  for (const file of fileList) {
    const m = NAME.exec(file.name);
    if (!m) {
      problems.push(`${file.name}: это не файл курса (нужны файлы с именами вида 500.ovl и 500.cod, классы 5–9).`);
      continue;
    }
    const klass = Number(m[1]);
    const entry = byClass.get(klass) || {};
    entry[m[2].toLowerCase() === "ovl" ? "menu" : "lessons"] = new Uint8Array(await file.arrayBuffer());
    byClass.set(klass, entry);
  }
  for (const [klass, entry] of byClass) {
    if (!entry.menu || !entry.lessons) {
      problems.push(`${klass} класс: нужны оба файла, ${klass}00.ovl (меню) и ${klass}00.cod (уроки).`);
      byClass.delete(klass);
    }
  }
  return { classes: byClass, problems };
}
