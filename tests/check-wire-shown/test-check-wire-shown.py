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
    ("a text prompt given the whole name", "dialog->setTextValue(session.name.value_or(Outside()).wire());\n", [1]),
    ("a text prompt given a join of wire forms", "dialog->setTextValue(\n    a.wire() % u\", \" % b.wire());\n", [1]),
    ("a text prompt through the stored-text kit", "setStoredText(dialog, session.name.value_or(Outside()));\n", []),
    ("a text prompt given our words", "dialog->setTextValue(m_model->renameText());\n", []),
    ("a comment and a string", '// label->setText(name.wire());\nlog(u"setText(x.wire())"_s);\n', []),
    ("a raw string", 'auto s = uR"(label->setText(name.wire()))";\n', []),
    ("the shown form", "label->setText(project.name.shown());\n", []),
    ("an outside text passed off as our words", "new ElidedLabel(ShownText::ours(project.name.wire()));\n", [1]),
    ("our own words", 'frame->setTitle(ShownText::ours(tr("Runs")));\n', []),
    # The join by hand: the result is a QString that reaches a label through a variable.
    ("our words joined before it", 'const QString line = u"Deleted "_s + project.name.wire();\n', [1]),
    ("joined after it", 'm_name = c.name.wire() + u" copy";\n', [1]),
    ("joined with a string builder", 'status = tr("Saved") % u" " % run->name->wire();\n', [1]),
    ("appended to our text", "for (const Tag &tag : tags)\n    key += tag.name.wire();\n", [2]),
    ("joined after a call on an optional",
     'key = u"result:" + id\n    + selected->error.value_or(Outside()).wire()\n    + path;\n', [2]),
    ("a choice joined", 'key = appId + u\'|\' + (path ? path->wire() : u"-"_s);\n', [1]),
    ("a choice's other branch joined", 'text = (name ? u"-"_s : name->wire()) % u"!";\n', [1]),
    ("a choice not joined", 'const QString name = duplicate ? c.name.wire() : QString();\n', []),
    ("a choice as a call's argument", "send(flag ? a.wire() : b.wire()) + 1;\n", []),
    ("a trimmed wire form joined", 'text = u"> " + quote.wire().trimmed();\n', [1]),
    ("an argument of arg()", 'const QString s = tr("Open %1").arg(project.name.wire());\n', [1]),
    ("an argument of arg(), over lines",
     'const QString s = tr("%1 in %2")\n    .arg(a.name.row(),\n        b.name.wire());\n', [3]),
    ("a join handed to a label, refused once", 'label->setText(u"Hi "_s + name.wire());\n', [1]),
    ("a mark on another statement", 'a = x.wire() + u"!";\nb = 1; // not shown: a key\n', [1]),
    ("a mark without its reason", "key = a.wire() + b; // not shown:\n", [1]),
    ("a comment not in the mark's form", "key += u'\\t' + token.name.wire(); // a key, never shown\n", [1]),
    ("a marked key", "const QString key = run.id.wire() + u'/' + step.id.wire(); // not shown: a row key\n", []),
    ("a marked statement over lines",
     "shape.append(m.name + u'|' + m.task.wire() + u'|'\n    + c.error.value_or(Outside()).wire()); "
     "// not shown: a rebuild key\n", []),
    ("a mark on the statement's first line",
     "return group.type.wire() // not shown: Copy's text\n    + u\": \" + group.message.wire();\n", []),
    ("a join made outside text again", 'copy.name = Outside(scenario.name.wire() + u" copy");\n', []),
    ("an object's name", 'button->setObjectName(u"failure:" + run.id.wire());\n', []),
    ("a length is a number", "const int room = name.wire().size() + 2;\n", []),
    ("a join for the clipboard",
     'QGuiApplication::clipboard()->setText(QStringLiteral("{{%1}}").arg(secret.name.wire()));\n', []),
    ("a join in a comment", "// key = a.wire() + u'/';\nkey = 1;\n", []),
    ("an argument of a call", "list.append(lines(m_include.wire()));\n", []),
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
