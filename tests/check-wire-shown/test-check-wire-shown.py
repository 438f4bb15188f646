#!/usr/bin/env python3
"""The wire-shown check on small source trees: each case writes one file and names the lines the
check must refuse, or none."""

import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

# (name, the file's text, the lines refused)
CASES = [
    ("a label given the whole name", "label->setText(project.name.wire());\n", [1]),
    ("an editor made with the whole text", "auto *edit = new QPlainTextEdit(\n    flow.description.wire());\n", [1]),
    ("a field made with the whole text", "auto *field = new QLineEdit(region.label.wire());\n", [1]),
    ("a tree cell's tooltip", "item->setToolTip(0, user.name.wire());\n", [1]),
    ("a combo box entry's text, over lines", "box->addItem(\n    project.name.wire(), project.id);\n", [1]),
    ("a menu entry's text", "menu->addAction(name.wire(), this, [] {});\n", [1]),
    ("an arrow to the wire form", "m_title->setWindowTitle(test->name->wire());\n", [1]),
    ("the clipboard takes the whole", "QGuiApplication::clipboard()->setText(name.wire());\n", []),
    ("a copy's mime data", "mime->setText(command.instruction.wire());\n", []),
    ("a combo box entry's data", "box->addItem(project.name.shown(), project.id.wire());\n", []),
    ("a menu entry's slot", 'menu->addAction(tr("Copy"), this, [n] { copyText(n.wire()); });\n', []),
    ("a part made outside text again",
     'cell->setText(OutsideText::sentence(u"%1"_s, Outside(text.wire().section(u\'\\n\', 0, 0))));\n', []),
    ("the stored-text kit", "setStoredText(edit, flow.description);\n", []),
    ("a comment and a string", '// label->setText(name.wire());\nlog(u"setText(x.wire())"_s);\n', []),
    ("a raw string", 'auto s = uR"(label->setText(name.wire()))";\n', []),
    ("the shown form", "label->setText(project.name.shown());\n", []),
]


def main():
    failures = 0
    for name, text, refused in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "Pages"))
            with open(os.path.join(root, "src", "Pages", "Page.cpp"), "w", encoding="utf-8") as source:
                source.write(text)
            run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            lines = [int(line.split(":")[1]) for line in run.stdout.splitlines()]
            if lines != refused or run.returncode != (1 if refused else 0):
                failures += 1
                print(f"FAIL {name}: refused {lines} (exit {run.returncode}), expected {refused}\n{run.stdout}")
    print(f"{len(CASES) - failures}/{len(CASES)} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
