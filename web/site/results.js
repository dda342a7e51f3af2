// The results of finished lessons, kept in the browser. (Filled in with the
// program's record hook.)
export function keepResults() {
  return { record() {}, lesson() {} };
}
