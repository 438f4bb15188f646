#!/usr/bin/env python3
"""The layer check on small source trees: each case adds files to a good tree and names the problems
the check must report (as file:line and the two folders), or none."""

import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

LISTS = """set(PELORIN_LIBRARIES Shared Runner Widgets)
# A kit goes after the kits it uses.
set(PELORIN_KITS Workflows Charts)
set(PELORIN_APP_MODEL AppModel)
set(PELORIN_PANES Panes)
set(PELORIN_PAGES Runs RunDetail)
foreach(dir ${PELORIN_LIBRARIES} ${PELORIN_KITS} ${PELORIN_APP_MODEL} ${PELORIN_PANES} ${PELORIN_PAGES} App)
endforeach()
"""

# Every folder includes its own headers and those of the layers before it; the shell includes pages.
GOOD = {
    "Shared/JSONValue.h": "#pragma once\n",
    "Runner/RunnerClient.h": '#pragma once\n#include "Shared/JSONValue.h"\n',
    "Widgets/Theme.cpp": '#include "Widgets/Theme.h"\n#include "Runner/RunnerClient.h"\n',
    "Workflows/RunRecords.h": '#include "Runner/RunnerClient.h"\n#include "Widgets/Theme.h"\n',
    "Charts/TimeChart.cpp": '#include "Workflows/RunRecords.h"\n',
    "AppModel/AppModel.cpp": '#include "Charts/TimeChart.h"\n#include <QObject>\n#include "BuildInfo.h"\n',
    "Panes/PaneState.h": '#  include "AppModel/AppModel.h"\n',
    "Runs/RunsView.cpp": '#include "Panes/PaneState.h"\n#include "Workflows/RunRecords.h"\n',
    "RunDetail/Tabs/RunTabs.cpp": '#include "RunDetail/RunDetailModel.h"\n#include "AppModel/AppModel.h"\n',
    "App/RootView.cpp": '#include "Runs/RunsView.h"\n#include "RunDetail/RunDetailView.h"\n',
}

CASES = [
    ("a good tree", {}, []),
    (
        "a page includes another page",
        {"RunDetail/RunTimeline.h": '#pragma once\n\n#include "Runs/RunsModels.h"\n'},
        ["src/RunDetail/RunTimeline.h:3: page RunDetail includes another page, Runs (Runs/RunsModels.h)"],
    ),
    (
        "a kit includes a page",
        {"Workflows/WFRunner.cpp": '#include "Workflows/WFRunner.h"\n#include "RunDetail/RunDetailModel.h"\n'},
        ["src/Workflows/WFRunner.cpp:2: kit Workflows includes page RunDetail (RunDetail/RunDetailModel.h)"],
    ),
    (
        "a library includes a kit",
        {"Runner/RunnerEvent.h": '#include "Charts/ChartSeries.h"\n'},
        ["src/Runner/RunnerEvent.h:1: library Runner includes kit Charts (Charts/ChartSeries.h)"],
    ),
    (
        "a kit includes a kit listed after it",
        {"Workflows/WFSeries.h": '#include "Charts/ChartSeries.h"\n'},
        ["src/Workflows/WFSeries.h:1: kit Workflows includes kit Charts (Charts/ChartSeries.h)"],
    ),
    (
        "the application model includes a page and the pane kit",
        {"AppModel/Routes.cpp": '#include "Panes/PaneState.h"\n#include "Runs/RunsRoute.h"\n'},
        [
            "src/AppModel/Routes.cpp:1: application model AppModel includes pane kit Panes (Panes/PaneState.h)",
            "src/AppModel/Routes.cpp:2: application model AppModel includes page Runs (Runs/RunsRoute.h)",
        ],
    ),
    (
        "the runner layer's own header outside it",
        {
            "Runner/RunnerAuth.cpp": '#include "Runner/RunnerTransport.h"\n',
            "Runs/RunsModel.cpp": '#include "Runner/RunnerClient.h"\n#include "Runner/RunnerTransport.h"\n',
            "Workflows/WFRunner.cpp": '#include "Runner/RunnerTransport.h"\n',
        },
        [
            "src/Runs/RunsModel.cpp:2: Runs includes Runner/RunnerTransport.h, which is Runner's own",
            "src/Workflows/WFRunner.cpp:1: Workflows includes Runner/RunnerTransport.h, which is Runner's own",
        ],
    ),
    (
        "the runner's answer kept whole outside the files listed",
        {
            "RunDetail/RunCollaborateModel.cpp": '#include "Runner/RunnerWholeAnswer.h"\n',
            "Runs/RunsModel.cpp": '#include "Runner/RunnerWholeAnswer.h"\n',
        },
        ["src/Runs/RunsModel.cpp:1: includes Runner/RunnerWholeAnswer.h, which only its listed files include"],
    ),
    (
        "a page includes the shell",
        {"Runs/RunsView.h": '#include "App/RootView.h"\n'},
        ["src/Runs/RunsView.h:1: page Runs includes shell App (App/RootView.h)"],
    ),
    (
        "an include inside a comment or a string is not an include",
        {
            "Shared/Text.cpp": (
                '// #include "App/RootView.h"\n'
                '/* the old header:\n#include "Runs/RunsModels.h"\n*/\n'
                'const char *a = "\\"\\n#include \\"Runs/RunsModels.h\\"";\n'
                'const char *b = R"x(\n#include "Runs/RunsModels.h"\n)x";\n'
                "const char c = '\"';\n"
                '#include "Shared/JSONValue.h" // not "Runs/RunsModels.h"\n'
            ),
        },
        [],
    ),
    (
        "a raw string ends where its delimiter says, not at the first quote",
        {"Shared/Raw.cpp": 'auto s = R"x(a )" "\n#include "Runs/RunsModels.h"\n)x";\n#include "Runner/RunnerClient.h"\n'},
        ["src/Shared/Raw.cpp:4: library Shared includes library Runner (Runner/RunnerClient.h)"],
    ),
    (
        "a folder in none of the lists",
        {"Stray/Stray.cpp": '#include "Shared/JSONValue.h"\n'},
        ["src/Stray: in none of src/CMakeLists.txt's lists of folders"],
    ),
]


def run(extra):
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        files = dict(GOOD)
        files.update(extra)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
            with open(os.path.join(src, path), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(src, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write(LISTS)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


failures = 0
for name, extra, expected in CASES:
    status, lines = run(extra)
    if lines != expected or status != (1 if expected else 0):
        failures += 1
        print(f"FAIL {name}: exit {status}, reported:")
        for line in lines:
            print(f"    {line}")
        print("  expected:")
        for line in expected:
            print(f"    {line}")
    else:
        print(f"PASS {name}")
sys.exit(1 if failures else 0)
