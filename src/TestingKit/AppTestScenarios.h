#pragma once
// A saved App Testing scenario and its editable steps, read from and written back to the scenario
// library's JSON document. Members the client does not model survive a read and a write unchanged,
// at both levels; modelled members come back normalised (texts, booleans, a trimmed name, "/" for
// an empty route, empty step inputs and an empty suite left out, no "id" or dates). Plain values.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace Pelorin {

struct AppTestStepDraft
{
    // Identifies the step in an editor's list only: new at every reading, never written.
    QUuid id = QUuid::createUuid();
    Outside action = Outside(QStringLiteral("navigate"));
    Outside description;
    Outside selector;
    Outside value;
    Outside expected;
    QMap<QString, JSONValue> extra; // every member not modelled, verbatim

    struct Group
    {
        QString group;
        QStringList items;
    };
    struct Fields
    {
        bool selector = false;
        bool value = false;
        bool expected = false;
        friend bool operator==(const Fields &, const Fields &) = default;
    };

    // Every member may be left out; a modelled one of the wrong type fails.
    static AppTestStepDraft decode(JSONDecoder &decoder);
    JSONValue json() const;

    // The step actions offered, by group; an action outside them is still kept and written.
    static const QList<Group> &actions();
    static Fields inputsOf(const Outside &action); // the inputs an action takes
    static QString valuePrompt(const Outside &action);

    friend bool operator==(const AppTestStepDraft &, const AppTestStepDraft &) = default;
};

struct AppTestSavedScenario
{
    Outside id; // empty for a scenario the runner has not stored yet, or sent without one
    Outside name = Outside(QStringLiteral("Scenario"));
    Outside description;
    Outside route = Outside(QStringLiteral("/"));
    Outside priority = Outside(QStringLiteral("medium"));
    QList<AppTestStepDraft> steps;
    QList<Outside> tags;
    Outside suiteName;
    bool isEnabled = true;
    bool isTemplate = false;
    bool isPinned = false;
    bool isArchived = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    QMap<QString, JSONValue> extra;
    bool fromRunner = false; // decoded from a reply: never created anew, even without an id

    // "name" is required; "id" may be left out (the scenario is then never sent for); the rest as
    // the step's.
    static AppTestSavedScenario decode(JSONDecoder &decoder);
    JSONValue json() const;
    // Not yet stored: empty id and name, route "/", priority "medium", one "Open the page" step.
    static AppTestSavedScenario blank();
    int priorityRank() const; // "critical" 0 … "low" 3, anything else 4 (exact words)

    friend bool operator==(const AppTestSavedScenario &, const AppTestSavedScenario &) = default;
};

// GET /app-testing/projects/<id>/scenarios.
using AppTestScenarioList = ListUnder<"scenarios", AppTestSavedScenario>;

} // namespace Pelorin
