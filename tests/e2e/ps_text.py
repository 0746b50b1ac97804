"""The text of a PostScript print job that Wine's PostScript driver wrote, page by page.

The driver sets each run of text (one TextOutW) at a "X Y moveto" and draws it glyph by glyph,
"/NAME glyphshow"; a glyph's name is the character's (the Adobe glyph list's, or uniXXXX).
Prints one line per page, "page N", and after it one line per run, as the text it shows.
"""
import re
import sys
import unicodedata

NAMES = {
    "space": " ", "exclam": "!", "quotedbl": '"', "numbersign": "#", "dollar": "$",
    "percent": "%", "ampersand": "&", "quotesingle": "'", "parenleft": "(", "parenright": ")",
    "asterisk": "*", "plus": "+", "comma": ",", "hyphen": "-", "period": ".", "slash": "/",
    "zero": "0", "one": "1", "two": "2", "three": "3", "four": "4", "five": "5", "six": "6",
    "seven": "7", "eight": "8", "nine": "9", "colon": ":", "semicolon": ";", "less": "<",
    "equal": "=", "greater": ">", "question": "?", "at": "@", "bracketleft": "[",
    "backslash": "\\", "bracketright": "]", "asciicircum": "^", "underscore": "_", "grave": "`",
    "braceleft": "{", "bar": "|", "braceright": "}", "asciitilde": "~", "germandbls": "ß",
    "Euro": "€",
}
# Accented letters by their parts: udieresis, Eacute, ...
MARKS = {"dieresis": "DIAERESIS", "acute": "ACUTE", "grave": "GRAVE", "circumflex": "CIRCUMFLEX",
         "tilde": "TILDE", "ring": "RING ABOVE", "cedilla": "CEDILLA", "caron": "CARON"}


def glyph(name):
    if len(name) == 1:
        return name
    if name in NAMES:
        return NAMES[name]
    m = re.fullmatch(r"uni([0-9A-F]{4})", name)
    if m:
        return chr(int(m.group(1), 16))
    for mark, words in MARKS.items():
        if name.endswith(mark) and len(name) == len(mark) + 1:
            base = name[0]
            case = "CAPITAL" if base.isupper() else "SMALL"
            return unicodedata.lookup(f"LATIN {case} LETTER {base.upper()} WITH {words}")
    return "?" + name + "?"


def main(path):
    runs = None
    for line in open(path, encoding="latin-1"):
        line = line.strip()
        if line.startswith("%%Page:"):
            if runs is not None:
                print_runs(runs)
            print("page", line.split()[-1])
            runs = []
        elif re.fullmatch(r"-?\d+ -?\d+ moveto", line) and runs is not None:
            runs.append("")
        elif line.endswith(" glyphshow") and runs:
            runs[-1] += glyph(line.split()[0][1:])
    if runs is not None:
        print_runs(runs)


def print_runs(runs):
    for run in runs:
        if run:
            print(run)


if __name__ == "__main__":
    main(sys.argv[1])
