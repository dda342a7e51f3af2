// What the page keeps in the browser, per address: small values in
// localStorage, files and records in one IndexedDB database.

const DB_NAME = "russtutor";
const DB_VERSION = 1;
export const STORES = { course: "course", results: "results" };

export function getItem(key) {
  try {
    return localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}

export function setItem(key, value) {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch (e) {
    return false;
  }
}

export function removeItem(key) {
  try {
    localStorage.removeItem(key);
  } catch (e) { /* nothing kept */ }
}

export function bytesToBase64(bytes) {
  let s = "";
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s);
}

export function base64ToBytes(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

let dbPromise = null;
function openDb() {
  if (!dbPromise) {
    dbPromise = new Promise((resolve, reject) => {
      if (!("indexedDB" in window)) { reject(new Error("no IndexedDB")); return; }
      const req = indexedDB.open(DB_NAME, DB_VERSION);
      req.onupgradeneeded = () => {
        const db = req.result;
        if (!db.objectStoreNames.contains(STORES.course)) db.createObjectStore(STORES.course);
        if (!db.objectStoreNames.contains(STORES.results))
          db.createObjectStore(STORES.results, { autoIncrement: true });
      };
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    dbPromise.catch(() => { dbPromise = null; });
  }
  return dbPromise;
}

// One request in its own transaction; resolves when the transaction is done
// (written to disk for "readwrite").
async function request(store, mode, make) {
  const db = await openDb();
  return new Promise((resolve, reject) => {
    const tx = db.transaction(store, mode);
    const req = make(tx.objectStore(store));
    let result;
    req.onsuccess = () => { result = req.result; };
    tx.oncomplete = () => resolve(result);
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new Error("aborted"));
  });
}

export const db = {
  get: (store, key) => request(store, "readonly", (s) => s.get(key)),
  getAll: (store) => request(store, "readonly", (s) => s.getAll()),
  getAllKeys: (store) => request(store, "readonly", (s) => s.getAllKeys()),
  put: (store, value, key) => request(store, "readwrite", (s) => (key === undefined ? s.put(value) : s.put(value, key))),
  add: (store, value) => request(store, "readwrite", (s) => s.add(value)),
  delete: (store, key) => request(store, "readwrite", (s) => s.delete(key)),
  clear: (store) => request(store, "readwrite", (s) => s.clear()),
};
