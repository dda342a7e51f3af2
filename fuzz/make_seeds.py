#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, made at run time from the sample course
(the compiled N00.ovl / N00.cod beside the programs, read back with lessonc) and
from small hand-written bodies of every directive.

    make_seeds.py BIN_DIR OUT_DIR

writes OUT_DIR/<target>/<name> for every target. Nothing here is kept in the
repository: the course may change, the seeds follow it.
"""
import hashlib
import os
import re
import struct
import subprocess
import sys

KEY_MARKER = b"\0\0KEYS"
# The first bytes of the key vocabulary (fuzz_machine.cpp): named keys.
ENTER, ESC, F1, UP, DOWN, LEFT, RIGHT, HOME, END, DEL, BACKSPACE, SPACE = range(12)


def cp(text):
    return text.encode("cp866")


def lines(*rows):
    return b"\r\n".join(cp(r) if isinstance(r, str) else r for r in rows) + b"\r\n"


def keys(*items):
    out = bytearray()
    for k in items:
        if isinstance(k, int):
            out.append(k)
        else:
            out += cp(k)
    return bytes(out)


def decode(lessonc, path, offset=0):
    return subprocess.run([lessonc, "decode", path, "--offset", str(offset)],
                          check=True, stdout=subprocess.PIPE).stdout


def menu_offsets(menu_script):
    """Lesson offsets named by a decoded menu: values that are plain numbers."""
    found = set()
    for raw in menu_script.split(b"\r\n"):
        dot = raw.find(b".")
        if dot < 0:
            continue
        value = raw[dot + 1:dot + 11][:5].strip()
        if value.isdigit():
            found.add(int(value))
    return sorted(found)


def directive_blocks(script):
    """(letter, body) for every directive line of a script."""
    rows = script.split(b"\r\n")
    blocks = []
    current = None
    for row in rows:
        if row.startswith(b"@") and len(row) > 1:
            current = [row[1:2], []]
            blocks.append(current)
        elif current is not None:
            current[1].append(row)
    return [(letter.decode("latin-1"), b"\r\n".join(body) + b"\r\n") for letter, body in blocks]


HAND_BODIES = {
    "Q": [lines("Какая буква пропущена?", "$", "+о", "-а", " продолжение", "#"),
          lines("Вопрос без ответов", "$", "#"),
          lines("Только вопрос")],
    "q": [lines("Выбери слово:", "$", "-корова", "+молоко", "+ещё верно", "#")],
    "I": [lines("Дальше?", "$", "+да", "-нет", "#", "@T", "После развилки", "#")],
    "W": [lines("Вставь буквы.", "$", "К<О>РОВА  М<О>ЛОКО", "<НЕ|>БЫЛ  ПОЛ<~>ЯБЛОКА",
                "ВСЁ<-/>ТАКИ", "Ж<И>ЗНЬ", "#"),
          lines("Одна строка", "$", "Ш<И>ЛО", "#"),
          lines("Без конца", "$", "ЧА<Щ>А")],
    "D": [lines("Расставь знаки.", "$", "Мы пошли в лес<,> и там<_> было тихо<.>",
                "=Заголовок<!>", "*Строка как есть<?> <не|>был", "#"),
          lines("$", "<-> тире в начале", "#")],
    "d": [lines("Знаки.", "$", "Ура<!>", "#")],
    "O": [lines("Выбери слог.", "$", "1 [ро][ра]ща", "2 [жы][жи]знь", "x без номера",
                "1 без скобок", "#"),
          lines("$", "3 [a][b][c][d]", "#")],
    "R": [lines("Жил-был [кот]. <Он> любил [молоко].", "Второй [абзац] [текста].", "$",
                "@S", "Отметь существительные.", "$", "кот", "молоко", "#",
                "@Q", "Кто жил?", "$", "+кот", "-пёс", "#",
                "@I", "Дальше?", "$", "+да", "-нет", "#", "#R"),
          lines("Текст без конца [слово]", "$", "@S", "задание")],
    "T": [lines("Страница текста.", "   с отступом", "#"),
          lines("#"),
          lines("x" * 300, "#")],
}
# Bodies at the edge of what the exercises show: each just fits, or just does not.
EDGE_BODIES = {
    "Q": [lines("Вопрос", "$", *["-ответ %d" % i for i in range(15)], "+да", "#"),
          lines("Вопрос", "$", *["-ответ %d" % i for i in range(26)], "#")],
    "W": [lines("Вставь.", "$", "А" * 30 + "<О>", "Б" * 30 + "<Е>", "В<И>", "#"),
          lines("Вставь.", "$", *["Л<Е>С %d" % i for i in range(24)], "#")],
    "D": [lines("Знаки.", "$", *["Раз<,>два %d" % i for i in range(15)], "#"),
          lines("Знаки.", "$", "слово " * 11 + "<,>", "#")],
    "O": [lines("Выбери.", "$")],
    "R": [lines(*["[слово] %d" % i for i in range(12)], "$", "@S", "Отметь.", "Ещё.", "$", "слово", "#",
                "@q", "Вопрос", "$", "+да", "-нет", "#", "#R")],
}

KEY_SEQUENCES = [
    keys(ENTER, ENTER, ENTER, ENTER, ENTER, ENTER),
    keys(DOWN, ENTER, ENTER, UP, UP, ENTER, ENTER),
    keys(ESC, ENTER, ENTER),
    keys(ESC, ESC, "y", ENTER, ENTER),
    keys(F1, DOWN, UP, ESC, ENTER, ENTER),
    keys("О", ENTER, "/", SPACE, "-", ENTER, ENTER, ENTER),
    keys(",", ".", "!", "?", ENTER, SPACE, ENTER, ENTER, ENTER),
    keys("И", BACKSPACE, "И", LEFT, RIGHT, HOME, END, DEL, ENTER, ENTER, ENTER),
    keys(RIGHT, RIGHT, LEFT, ENTER, ENTER, SPACE, DOWN, SPACE, ENTER, ENTER),
]

LESSON_TARGETS = {"answer": "QqI", "letters": "W", "punctuation": "Dd", "syllables": "O",
                  "reading": "R", "textpage": "T"}


# The letters of fuzz/refusal_fuzz.cpp, in its order.
REFUSAL_LETTERS = "TQqWDdOR"


class Seeds:
    def __init__(self, root):
        self.root = root

    def add(self, target, data):
        d = os.path.join(self.root, target)
        os.makedirs(d, exist_ok=True)
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    bin_dir, out = sys.argv[1], sys.argv[2]
    lessonc = os.path.join(bin_dir, "lessonc")
    seeds = Seeds(out)

    scripts = []      # every decoded section
    blocks = []       # (letter, body) from the course
    for name in sorted(os.listdir(bin_dir)):
        if not re.fullmatch(r"[5-9]00\.ovl", name):
            continue
        ovl = os.path.join(bin_dir, name)
        cod = ovl[:-3] + "cod"
        menu = decode(lessonc, ovl)
        scripts.append(menu)
        for seq in KEY_SEQUENCES[:5]:
            seeds.add("menu", menu + KEY_MARKER + bytes([0]) + seq)
            seeds.add("menu", menu + KEY_MARKER + bytes([1]) + seq)
        for path in (ovl, cod):
            data = open(path, "rb").read()
            seeds.add("section", b"\0" + struct.pack("<I", 0) + data)
            seeds.add("section", b"\x80" + struct.pack("<I", 0xFFFFFFFF) + data)
            seeds.add("section", b"\0" + struct.pack("<I", len(data)) + data)
        if not os.path.exists(cod):
            continue
        data = open(cod, "rb").read()
        for off in menu_offsets(menu):
            if off >= len(data):
                continue
            seeds.add("section", b"\0" + struct.pack("<I", off) + data)
            length = struct.unpack("<I", data[off:off + 4])[0] if off + 4 <= len(data) else 0
            seeds.add("lzhuf", struct.pack("<H", length & 0xFFFF) + data[off + 4:])
            seeds.add("lzhuf_previous", struct.pack("<H", length & 0xFFFF) + data[off + 4:])
            lesson = decode(lessonc, cod, off)
            scripts.append(lesson)
            blocks += directive_blocks(lesson)

    for s in scripts:
        seeds.add("script", struct.pack("<h", 1) + s)
        seeds.add("script", struct.pack("<h", -5) + s)
        seeds.add("lzhuf_roundtrip", s)
    seeds.add("lzhuf", struct.pack("<H", 1) + b"\xE6\x80")

    for letter, bodies in list(HAND_BODIES.items()) + list(EDGE_BODIES.items()):
        blocks += [(letter, b) for b in bodies]
    for target, letters in LESSON_TARGETS.items():
        for letter, body in blocks:
            if letter not in letters:
                continue
            selector = letters.index(letter)
            for seq in KEY_SEQUENCES:
                seeds.add(target, bytes([selector]) + body + KEY_MARKER + seq)
    # The differential target of check and the tutor: bodies alone (it types
    # Enter for every key), under the selector of their letter.
    for letter, body in blocks:
        if letter in REFUSAL_LETTERS:
            seeds.add("refusal", bytes([REFUSAL_LETTERS.index(letter)]) + body)
    # The readers of files and keys: the course's own files and sources, the
    # key table the build typed, the key scripts of the tests.
    source_root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for name in sorted(os.listdir(bin_dir)):
        if re.fullmatch(r"[5-9]00\.ovl", name) and os.path.exists(os.path.join(bin_dir, name[:3] + ".cod")):
            ovl = open(os.path.join(bin_dir, name), "rb").read()
            cod = open(os.path.join(bin_dir, name[:3] + ".cod"), "rb").read()
            if len(ovl) + len(cod) < 40000:
                seeds.add("unpack", ovl + KEY_MARKER + cod)
            seeds.add("unpack", ovl + KEY_MARKER + cod[:2000])
    course = os.path.join(source_root, "course")
    for cls in sorted(os.listdir(course)) if os.path.isdir(course) else []:
        d = os.path.join(course, cls)
        if not os.path.isdir(d):
            continue
        menu_path = os.path.join(d, "menu.txt")
        menu = open(menu_path, "rb").read() if os.path.exists(menu_path) else b""
        if menu:
            seeds.add("menusource", menu)
        for les in sorted(f for f in os.listdir(d) if f.endswith(".les"))[:6]:
            text = open(os.path.join(d, les), "rb").read()
            seeds.add("check", menu + KEY_MARKER + text)
            seeds.add("utf8", text[:4000])
    seeds.add("menusource", "[M0]\nКласс.\n$.\nПервый.{one}\nВторой.{two}\nЕщё.[M1]\n#\n[M1]\nДальше.\n$.\nОн.{one}\n#\n".encode())
    table_path = os.path.join(bin_dir, "russ_key.tab")
    if os.path.exists(table_path):
        table = open(table_path, "rb").read()
        name_keys = keys(SPACE, "и", "в", "а", "н", ENTER, "п", "е", "т", "я", ENTER)
        for seq in KEY_SEQUENCES[:4]:
            seeds.add("keytable", table + KEY_MARKER + name_keys + seq)
        seeds.add("keytable", table[:700] + KEY_MARKER + name_keys)
    for root, _, files in os.walk(os.path.join(source_root, "tests")):
        for f in sorted(files):
            if f.endswith(".keys"):
                seeds.add("keyscript", open(os.path.join(root, f), "rb").read()[:16000])
    for f in ("default_letters.keys", "default_signs.keys"):
        p = os.path.join(source_root, "setup", f)
        if os.path.exists(p):
            seeds.add("keyscript", open(p, "rb").read())
    for seq in [b"\x1b[97u", b"\x1b[97;2u", b"\x1b[1089::99;1;1089u", b"\x1b[13u\x1b[27u",
                b"\x1b[A\x1b[1;5B\x1bOP\x1b[15~", b"\x1b[57441;2u", b"\x1b[?13u", "привет".encode(),
                b"\x1b", b"\x1b[", b"\x1b[97;1:3u"]:
        seeds.add("termkeys", b"\x00" + seq)
        seeds.add("termkeys", b"\x02" + seq)
    for value, name in [(0x102, b"KEY_DOWN"), (0x20A, b"kDN5"), (0x41, b""), (0x439, b""), (0x13, b"")]:
        seeds.add("termkeys", b"\x03" + struct.pack("<I", value) + name)
        seeds.add("termkeys", b"\x01" + struct.pack("<I", value) + name)

    # The dictionary of the lesson targets: the words of the body syntax.
    with open(os.path.join(out, "lesson.dict"), "w") as f:
        for word in [b"\r\n", b"\r\n$\r\n", b"\r\n#\r\n", b"\r\n#R\r\n", b"\r\n@S\r\n",
                     b"\r\n@Q\r\n", b"\r\n@I\r\n", b"<", b">", b"</>", b"<|>", b"<~>", b"<,>",
                     b"<_>", b"[", b"]", b"\r\n+", b"\r\n-", KEY_MARKER]:
            f.write('"%s"\n' % "".join(chr(c) if 32 <= c < 127 and c not in b'"\\' else "\\x%02X" % c
                                        for c in word))

if __name__ == "__main__":
    main()
