#!/usr/bin/env python3
"""The include check on a small repository: main holds a tree whose unity batch hides a file that
includes too little; each case changes the tree in commits on a branch (or on main, as CI sees a
landing) and names the files the check must report as not compiling on its own, or none."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

# Lean.cpp uses std::vector without including it: it compiles only in its batch, after List.cpp.
# Names.cpp gets <string> from Text.h.
MAIN = {
    "src/Shared/Text.h": "#pragma once\n#include <string>\ninline std::string text() { return \"a\"; }\n",
    "src/Shared/Text.cpp": '#include "Shared/Text.h"\n#include <string>\nstd::string twice() { return std::string(text()) + text(); }\n',
    "src/Shared/Names.cpp": '#include "Shared/Text.h"\nstd::string name() { return std::string("n"); }\n',
    "src/Shared/List.cpp": "#include <vector>\nstd::vector<int> list() { return {}; }\n",
    "src/Shared/Lean.cpp": "std::vector<int> lean() { return {}; }\n",
}
BATCH = ["src/Shared/List.cpp", "src/Shared/Lean.cpp"]

LEAN = {"src/Shared/Lean.cpp": "// lean\n" + MAIN["src/Shared/Lean.cpp"]}
TWICE = {"src/Shared/Text.cpp": MAIN["src/Shared/Text.cpp"] + "// two\n"}
README = {"README": "again\n"}

# (name, commits (each the files it writes), on main, slices, files reported, summary)
CASES = [
    ("a change that includes what it uses", [TWICE], False, None, [], "includes: 1 files checked"),
    ("a changed file that leans on its batch", [LEAN], False, None, ["src/Shared/Lean.cpp"], None),
    ("a new header that leans on its includer",
     [{"src/Shared/Count.h": "#pragma once\ninline auto count(const std::vector<int> &v) { return v.size(); }\n",
       "src/Shared/Count.cpp": '#include <vector>\n#include "Shared/Count.h"\n'}], False, None,
     ["src/Shared/Count.h"], None),
    ("a header that lost an include: its unchanged includer that used it",
     [{"src/Shared/Text.h": "#pragma once\ninline const char *text() { return \"a\"; }\n"}], False, None,
     ["src/Shared/Names.cpp"], None),
    ("a file the build does not compile is left out", [{"bench/bench_text.cpp": "int main() { return x; }\n"}],
     False, None, [], "includes: 0 files checked (1 not in this build)"),
    # On main no branch says what landed: a landing of several commits is checked whole, not its tip.
    ("on main: a fault in a commit before the tip", [LEAN, TWICE], True, 0, ["src/Shared/Lean.cpp"], None),
    ("on main: the last commits, not the tree", [README, TWICE], True, 0, [], "includes: 1 files checked"),
    ("on main: a slice holds unchanged files", [README], True, 1, ["src/Shared/Lean.cpp"], None),
]


def git(root, *args):
    subprocess.run(["git", "-C", root, "-c", "user.name=t", "-c", "user.email=t@t", *args], check=True,
                   capture_output=True)


def write(root, files):
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)


def compile_commands(root):
    build = os.path.join(root, "build")
    unity = os.path.join(build, "Unity", "unity_0_cxx.cxx")
    write(root, {os.path.relpath(unity, root): "".join('#include "%s/%s"\n' % (root, p) for p in BATCH)})
    sources = [unity] + [os.path.join(root, p) for p in MAIN if p.endswith(".cpp") and p not in BATCH]
    sources.append(os.path.join(root, "src/Shared/Count.cpp"))
    entries = [{"directory": build, "file": s,
                "command": "c++ -std=c++20 -I%s/src -o %s.o -c %s" % (root, os.path.basename(s), s)}
               for s in sources]
    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump(entries, f)
    return build


def run(commits, on_main, slices):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts"))
        shutil.copy(CHECK, os.path.join(root, "scripts", "check-includes"))
        with open(os.path.join(root, ".gitignore"), "w") as f:
            f.write("build/\n")
        write(root, MAIN)
        git(root, "init", "-q", "-b", "main")
        git(root, "add", "-A")
        git(root, "commit", "-q", "-m", "tree")
        write(root, {"README": "main's last commit\n"})
        git(root, "add", "-A")
        git(root, "commit", "-q", "-m", "readme")
        if not on_main:
            git(root, "checkout", "-q", "-b", "topic")
        for changes in commits:
            write(root, changes)
            git(root, "add", "-A")
            git(root, "commit", "-q", "-m", "change")
        build = compile_commands(root)
        env = dict(os.environ)
        env.pop("PELORIN_INCLUDES_BASE", None)
        if slices is not None:
            env["PELORIN_INCLUDES_SLICES"] = str(slices)
        done = subprocess.run([sys.executable, os.path.join(root, "scripts", "check-includes"), build],
                              capture_output=True, text=True, env=env)
        lines = done.stdout.splitlines()
        reported = [line.split(" does not compile")[0] for line in lines if line.endswith("does not compile on its own:")]
        # The summary without the CPU time it took.
        return done.returncode, reported, lines[-1].split(",")[0] if lines else ""


failures = 0
for name, commits, on_main, slices, expected, summary in CASES:
    status, reported, last = run(commits, on_main, slices)
    ok = reported == expected and status == (1 if expected else 0) and (summary is None or last == summary)
    print(f"{'PASS' if ok else 'FAIL'} {name}" + ("" if ok else f": exit {status}, reported {reported}, {last!r}"))
    failures += not ok
sys.exit(1 if failures else 0)
