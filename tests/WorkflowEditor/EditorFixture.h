#pragma once
// An editor over a temporary library and the fake runner, on a manual clock.
#include "JsonFixture.h"
#include "LibraryFolder.h"
#include "ManualClock.h"
#include "RunnerFixture.h"
#include "WorkflowEditor/WFEditorDrafts.h"
#include "WorkflowEditor/WorkflowEditorModel.h"

#include <QTest>

namespace Pelorin::Test {

struct EditorFixture
{
    RunnerFixture runner;
    WorkflowLibrary library;
    ManualClock clock;
    QStringList closed; // one entry per onClose
    QStringList runs; // run ids handed to onRun
    std::unique_ptr<WorkflowEditorModel> editor;

    EditorFixture()
    {
        if (!runner.start())
            qFatal("fake runner did not start");
        runner.server.routePrefix("PUT", "/api/workflows/", FakeResponse::json(R"({"version":7})"));
    }
    ~EditorFixture() { editor.reset(); }

    // The drafts of the runner account signed in (the fixture's own, so they start empty).
    WFEditorDrafts &drafts() { return *WFEditorDrafts::of(runner.auth); }

    WorkflowEditorModel &open(WFEditorSeed seed)
    {
        WorkflowEditorModel::Callbacks callbacks;
        callbacks.onClose = [this] { closed.append(QStringLiteral("close")); };
        callbacks.onRun = [this](const QString &id) { runs.append(id); };
        editor = std::make_unique<WorkflowEditorModel>(
            library, runner.link(), std::move(seed), callbacks, clock);
        editor->appear();
        return *editor;
    }
    // An editor over a document that is not new.
    WorkflowEditorModel &openDoc(const QByteArray &document, bool isNew = false)
    {
        return open({ QStringLiteral("wf1"), json(document), isNew, std::nullopt });
    }
    bool waitLoaded()
    {
        return QTest::qWaitFor([this] { return editor->loaded() || editor->loadError(); }, 5000);
    }
};

} // namespace Pelorin::Test
