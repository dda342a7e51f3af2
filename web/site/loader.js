// Fetching what a program needs, with the progress of the bytes that came:
// the list the build wrote (files.json), the program's script and WebAssembly
// file, and the data files (course, default key table). Each data file is
// fetched on its own, so a missing class file leaves only that class without
// its course: the tutor stops with its own "Нету …" when the class is chosen.

export class LoadError extends Error {}

const SERVER_HINT = "Проверьте, что на сервере лежат все файлы папки site, и обновите страницу (F5).";

async function fetchBytes(name, onBytes) {
  let response;
  try {
    response = await fetch(name);
  } catch (e) {
    throw new LoadError(`Файл ${name} не удалось получить: нет связи с сервером. ` +
                        "Проверьте сеть и обновите страницу (F5).");
  }
  if (!response.ok)
    throw new LoadError(`Файл ${name} не найден на сервере (ошибка ${response.status}). ${SERVER_HINT}`);
  if (!response.body || !response.body.getReader) {
    const buf = new Uint8Array(await response.arrayBuffer());
    onBytes(buf.length);
    return buf;
  }
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    length += value.length;
    onBytes(value.length);
  }
  const out = new Uint8Array(length);
  let at = 0;
  for (const c of chunks) { out.set(c, at); at += c.length; }
  return out;
}

// The build's list: { version, programs: { tutor: [[name, size], ...] }, data: [[name, size], ...] }.
export async function siteList() {
  const bytes = await fetchBytes("files.json", () => {});
  try {
    return JSON.parse(new TextDecoder().decode(bytes));
  } catch (e) {
    throw new LoadError(`Файл files.json повреждён. ${SERVER_HINT}`);
  }
}

// Resolves to { script, wasm, data: Map(name -> bytes), missing: [names] }.
// onProgress(doneBytes, totalBytes) is called as bytes arrive.
export async function loadProgram(program, onProgress) {
  const list = await siteList();
  const programFiles = list.programs[program];
  if (!programFiles) throw new LoadError(`Программы ${program} нет в списке файлов сайта. ${SERVER_HINT}`);
  const all = [...programFiles, ...list.data];
  const total = all.reduce((sum, [, size]) => sum + size, 0);
  let done = 0;
  const count = (n) => { done += n; onProgress(Math.min(done, total), total); };
  onProgress(0, total);
  const [scriptName, wasmName] = programFiles.map(([name]) => name);
  const data = new Map();
  const missing = [];
  const dataDone = Promise.all(list.data.map(([name]) =>
    fetchBytes(name, count).then((bytes) => data.set(name, bytes), () => missing.push(name))));
  const [script, wasm] = await Promise.all([fetchBytes(scriptName, count), fetchBytes(wasmName, count)]);
  await dataDone;
  return { version: list.version, scriptName, wasmName, script, wasm, data, missing };
}
