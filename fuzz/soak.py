#!/usr/bin/env python3
"""The soak of `tutor`: many headless sessions of the sample course driven by
random keys. Each session must end through the leave dialog (status 0) or by
running out of keys (status 3), and every look at the results log (F1) must
show the rows of the looks before it, unchanged, as its first rows.

    soak.py TUTOR_DIR SESSIONS KEYS_PER_SESSION WORK_DIR [FIRST_SEED]

TUTOR_DIR holds the (sanitizer-built) tutor, russ_key.tab and the course files.
"""
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys

NAMED = ["Enter"] * 12 + ["Esc"] * 2 + ["Up", "Down", "Left", "Right"] * 3 + \
        ["F1", "Home", "End", "Del", "Backspace", "Space", "Space", "Tab", "F10"]
CHARS = list("абвгдеёжзийклмнопрстуфхцчшщъыьэюя") + list(".,:;!?-/\"()") + list("0123456789xyz")


def key_script(rng, count):
    out = ["wait:500 Space"]
    waited = 500
    while len(out) < count:
        r = rng.random()
        if r < 0.55:
            out.append(rng.choice(NAMED))
        elif r < 0.85:
            c = rng.choice(CHARS)
            out.append(('Shift+"%s"' % c.upper()) if c.isalpha() and rng.random() < 0.3 else '"%s"' % c.replace('"', '\\"'))
        elif r < 0.95:
            ms = rng.choice([50, 300, 1000, 3000, 9000])
            waited += ms
            out.append("wait:%d %s" % (ms, rng.choice(NAMED)))
        else:
            out.append("F1")  # a look at the results log, then back
            out.append("Esc")
    return "\n".join(out) + "\n", waited


# An empty row of the results-log viewer: blanks and the six column rules.
EMPTY_ROW = "".join("\u2502" if c in (1, 46, 54, 62, 70, 78) else " " for c in range(80))


def viewer_rows(snapshot_text):
    """The row texts of a results-log screen showing the log from its first row,
    or None for any other screen (a full view may have been scrolled)."""
    rows = snapshot_text.split("\n")[2:27]
    if len(rows) < 25 or "Задание" not in rows[0] or "вопpосы" not in rows[0]:
        return None
    body = rows[1:24]
    if EMPTY_ROW not in body:
        return None
    filled = body[:body.index(EMPTY_ROW)]
    if any(r != EMPTY_ROW for r in body[len(filled):]):
        return None  # not a view of the log after all
    return filled


def run_session(args):
    tutor_dir, work, seed, keys_per_session = args
    rng = random.Random(seed)
    d = os.path.join(work, "s%05d" % seed)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    script, waited = key_script(rng, keys_per_session)
    with open(os.path.join(d, "keys.txt"), "w") as f:
        f.write(script)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:exitcode=86",
               UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87")
    p = subprocess.run([os.path.join(tutor_dir, "tutor"), "--headless", os.path.join(d, "keys.txt"),
                        "--snapshots", os.path.join(d, "snaps"), "--seed", str(seed)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, timeout=600)
    problems = []
    err = p.stderr.decode("utf-8", "replace")
    if p.returncode not in (0, 3):
        problems.append("exit status %d: %s" % (p.returncode, err.strip()[-2000:]))
    if "Sanitizer" in err or "runtime error" in err:
        problems.append("sanitizer report: " + err.strip()[-2000:])
    looks = 0
    before = []
    snaps = sorted(n for n in os.listdir(os.path.join(d, "snaps")) if n.endswith(".txt"))
    for n in snaps:
        with open(os.path.join(d, "snaps", n), encoding="utf-8") as f:
            rows = viewer_rows(f.read())
        if rows is None:
            continue
        looks += 1
        if rows[:len(before)] != before:
            problems.append("results log lost or changed a row at snapshot %s" % n)
        before = rows
    ok = not problems
    if ok:
        shutil.rmtree(d)
    return seed, p.returncode, waited, looks, len(before), problems


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    tutor_dir, sessions, keys, work = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    first = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    os.makedirs(work, exist_ok=True)
    jobs = [(tutor_dir, work, s, keys) for s in range(first, first + sessions)]
    failed = 0
    total_ms = 0
    by_status = {}
    rows_seen = 0
    total_looks = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, (os.cpu_count() or 2) // 2)) as ex:
        for seed, status, waited, looks, rows, problems in ex.map(run_session, jobs):
            total_ms += waited
            by_status[status] = by_status.get(status, 0) + 1
            rows_seen = max(rows_seen, rows)
            total_looks += looks
            for p in problems:
                failed += 1
                print("session %d: %s (kept in %s/s%05d)" % (seed, p, work, seed))
    print("%d sessions, %d keys each, at least %.0f s of program time in waits; exit statuses %s; "
          "%d looks at the results log checked, most rows seen in one log: %d; %d problems" %
          (sessions, keys, total_ms / 1000, dict(sorted(by_status.items())), total_looks, rows_seen,
           failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
