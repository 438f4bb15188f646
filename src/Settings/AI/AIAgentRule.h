#pragma once
// One agent rule of the runner: what the desktop agent and MCP clients may not do. The category
// decides which fields matter: the entries of the app and URL blocklists and keyword guards, the
// action types and mode of an action restriction, the rectangles of a screen region lock, the
// instructions of a custom rule. Fields a category does not use are kept but never sent.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace Pelorin {

struct AIRuleRegionRecord
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<Outside> label;

    PELORIN_JSON_READ_RECORD(AIRuleRegionRecord)
    static constexpr FieldTable fields {
        field("x", &AIRuleRegionRecord::x),
        field("y", &AIRuleRegionRecord::y),
        field("width", &AIRuleRegionRecord::width),
        field("height", &AIRuleRegionRecord::height),
        field("label", &AIRuleRegionRecord::label),
    };
};

struct AIAgentRule
{
    enum class Category {
        AppBlocklist,
        UrlBlocklist,
        ActionRestriction,
        KeywordGuard,
        ScreenRegionLock,
        CustomRule
    };

    // A rectangle in points from the top-left of the primary screen. The id is the client's own.
    struct Region
    {
        QUuid id = QUuid::createUuid();
        double x = 0;
        double y = 0;
        double width = 100;
        double height = 100;
        Outside label;

        friend bool operator==(const Region &, const Region &) = default;
    };

    Outside id; // empty until the runner stores the rule
    Category category = Category::AppBlocklist;
    bool enabled = true;
    Outside name;
    QList<Outside> patterns;
    QSet<Outside> actionTypes;
    Outside mode = Outside(QStringLiteral("confirm"));
    bool caseSensitive = false;
    QList<Region> regions;
    Outside promptText;

    static const QList<Category> &allCategories();
    static QString rawValue(Category category);
    // Exact raw values only, letter case included.
    static std::optional<Category> categoryFrom(const QString &raw);
    static QString title(Category category);
    static QString symbol(Category category);
    static QString hint(Category category);
    // The action types a restriction can cover, in the order they are sent and summarised.
    static const QStringList &actions();

    // A new rule of `category`; a region lock starts with one region.
    static AIAgentRule make(Category category);
    // A stored rule: its "id" and a known "category" required, other members left out take their
    // defaults, and one of the wrong type (a region without its four numbers) fails the rule.
    static AIAgentRule decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); } // compared, never shown
    // The request body: the category's fields only, the name trimmed of blanks, never the id.
    JSONValue body() const;
    // The line under the rule's name, each entry and label isolated in it and bounded.
    ShownText summary() const;
    // The first reason the rule cannot be saved, or nothing.
    std::optional<QString> problem() const;

    // Pattern text, one entry per line: cut at every line break, each line trimmed of blanks, empty
    // lines dropped.
    static QStringList splitPatterns(const QString &text);

    friend bool operator==(const AIAgentRule &, const AIAgentRule &) = default;
};

} // namespace Pelorin
