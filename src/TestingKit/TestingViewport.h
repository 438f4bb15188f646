#pragma once
// A browser viewport of a test run: its fixed presets, how the runner's JSON describes one, and the
// form every request body writes. Plain value; any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QList>
#include <QString>
#include <optional>

namespace Pelorin {

struct TestingViewport
{
    Outside name;
    qint64 width = 0;
    qint64 height = 0;
    bool isMobile = false;

    // desktop, laptop, tablet, mobile, iPhone 14.
    static const QList<TestingViewport> &presets();

    // "width" and "height" are required, read as the runner writes integers (numeric text too); the
    // name defaults to "1280×720". No range applies: zero and negative sizes are read.
    static TestingViewport decode(JSONDecoder &decoder);

    // {"name", "width", "height"}, plus "isMobile" and "hasTouch" true for a mobile viewport.
    JSONValue requestJSON() const;
    static JSONValue requestJSON(const QList<TestingViewport> &viewports);

    QString id() const; // "desktop-1280x720"
    // "desktop · 1280×720": the name isolated and cut to a check box's width, with its "&" doubled.
    ShownText label() const;

    friend bool operator==(const TestingViewport &, const TestingViewport &) = default;
};
size_t qHash(const TestingViewport &viewport, size_t seed = 0);

namespace Wire {
// A list of viewports: an array of objects, or the record fails; an object that describes no
// viewport (no width or height) is left out, so no size of ours is sent back for it.
struct ViewportList
{
    static constexpr bool keepsDefault = true; // left out or null: none
    bool decode(JSONDecoder &decoder, QList<TestingViewport> &out) const;
    JSONValue encode(const QList<TestingViewport> &viewports) const
    {
        return TestingViewport::requestJSON(viewports);
    }
};
} // namespace Wire

// What the viewport picker offers and allows; the view is TestingViewportPicker.
namespace TestingViewports {

inline constexpr qsizetype maxCount = 10;
inline constexpr qint64 minWidth = 320, maxWidth = 3840, minHeight = 240, maxHeight = 2160;

// The presets, then the selected viewports equal to none of them, in selection order.
QList<TestingViewport> options(const QList<TestingViewport> &selection);
// Turning an option on appends it unless present; off removes every equal entry. Not limited by
// the count.
QList<TestingViewport> toggled(QList<TestingViewport> selection, const TestingViewport &option, bool on);
// The custom viewport the typed texts describe, when "Add" may take it: whole numbers (an optional
// sign, digits only) within the ranges, and fewer than ten selected. Named "custom" when unnamed.
std::optional<TestingViewport> custom(
    const QString &name, const QString &width, const QString &height, qsizetype selected);

} // namespace TestingViewports

} // namespace Pelorin
