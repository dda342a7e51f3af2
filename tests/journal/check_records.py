"""Checks the records of a results folder: every file whole, every line a
record with exactly the journal's keys, and (optionally) the two records of
two-lessons.keys."""
import glob
import json
import sys
from datetime import datetime

KEYS = ["surname", "name", "pupil", "class", "lesson", "menu", "started", "finished",
        "questions", "letters", "signs", "joins", "mark", "gave_up", "host", "version", "program"]


def records(folder):
    files = sorted(glob.glob(folder + "/**/*.jsonl", recursive=True))
    out = []
    for f in files:
        data = open(f, "rb").read()
        if data and not data.endswith(b"\n"):
            sys.exit(f"{f}: torn (no line end at the end)")
        for n, line in enumerate(data.decode("utf-8").splitlines(), 1):
            r = json.loads(line)
            if list(r) != KEYS:
                sys.exit(f"{f}:{n}: keys {list(r)}")
            out.append((f, r))
    return files, out


def when(text):
    return datetime.fromisoformat(text).timestamp()


def check_two(recs, host, earliest, latest):
    if len(recs) != 2:
        sys.exit(f"{len(recs)} records instead of 2")
    done, gave_up = recs[0], recs[1]
    title = "-тся и -ться в глаголах"
    for r in recs:
        assert r["surname"] == "Иванов" and r["name"] == "Петя", r
        assert r["pupil"] == "Иванов Петя" and r["class"] == 5, r
        assert r["lesson"] == title, r
        assert r["menu"] == ["Русский язык, 5 класс", "Орфография"], r
        assert r["host"] == host and r["version"] == 1, r
        assert r["questions"] == [0, 0] and r["signs"] == [0, 0] and r["joins"] == [0, 0], r
        assert earliest - 1 <= when(r["started"]) <= when(r["finished"]) <= latest, r
    assert done["letters"] == [10, 5] and done["mark"] == 3 and done["gave_up"] is False, done
    assert gave_up["letters"] == [10, 0] and gave_up["mark"] is None, gave_up
    assert gave_up["gave_up"] is True, gave_up
    # Program time: the text page was read for 60 s, the second lesson given up after 30 s.
    assert abs(when(done["finished"]) - when(done["started"]) - 60) <= 1, done
    assert abs(when(gave_up["finished"]) - when(gave_up["started"]) - 30) <= 1, gave_up
    assert when(gave_up["started"]) >= when(done["finished"]), recs


if __name__ == "__main__":
    folder, mode = sys.argv[1], sys.argv[2]
    files, recs = records(folder)
    if mode == "two":
        host, earliest, latest = sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
        check_two([r for _, r in recs], host, earliest, latest)
    elif mode == "count":
        want_files, want_records = int(sys.argv[3]), int(sys.argv[4])
        if len(files) != want_files or len(recs) != want_records:
            sys.exit(f"{len(files)} files and {len(recs)} records, not {want_files} and {want_records}")
    elif mode == "lines":  # each record's line without the keys that differ between runs
        for _, r in recs:
            for k in ("started", "finished", "host"):
                r.pop(k)
            print(json.dumps(r, ensure_ascii=False, sort_keys=True))
    print(f"{len(files)} files, {len(recs)} records")
