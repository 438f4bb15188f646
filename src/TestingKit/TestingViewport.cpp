/*
 * Reads viewports from the runner's JSON, writes them back for requests, and works out what the
 * picker lists and accepts. Decoding is lenient about a missing name or mobile flag but not about
 * a missing size. The picker functions keep no state: they take the selection by value or
 * reference and return a new list or viewport, so the caller has to store the result. They compare
 * viewports by all their fields, not by name.
 */
#include "TestingKit/TestingViewport.h"

#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"

#include <QRegularExpression>

namespace Pelorin {

const QList<TestingViewport> &TestingViewport::presets()
{
    static const QList<TestingViewport> list {
        { Outside(QStringLiteral("desktop")), 1280, 720, false },
        { Outside(QStringLiteral("laptop")), 1440, 900, false },
        { Outside(QStringLiteral("tablet")), 768, 1024, false },
        { Outside(QStringLiteral("mobile")), 375, 667, true },
        { Outside(QStringLiteral("iPhone 14")), 390, 844, true },
    };
    return list;
}

TestingViewport TestingViewport::decode(JSONDecoder &decoder)
{
    TestingViewport viewport;
    std::optional<qint64> width, height;
    decoder.readMember("width", width);
    decoder.readMember("height", height);
    // Both sizes are checked before anything is stored, so a record with only one of them fails
    // and returns the zero-sized default.
    if (!width || !height) {
        decoder.fail(DecodingError::Kind::KeyNotFound, QStringLiteral("A viewport without its size"));
        return viewport;
    }
    viewport.width = *width;
    viewport.height = *height;
    std::optional<Outside> name;
    decoder.readMember("name", name);
    // A nameless 375 by 667 record is named "375×667".
    viewport.name = name.value_or(
        Outside(QString::number(viewport.width) + u'\u00D7' + QString::number(viewport.height)));
    std::optional<bool> mobile;
    decoder.readMember("isMobile", mobile);
    viewport.isMobile = mobile.value_or(false);
    return viewport;
}

bool Wire::ViewportList::decode(JSONDecoder &decoder, QList<TestingViewport> &out) const
{
    const JSONValue &value = decoder.value();
    // False without fail() means there was nothing to read; the wrong types below also return
    // false but record a failure first.
    if (value.isNull())
        return false;
    if (!value.isArray()) {
        decoder.fail(DecodingError::Kind::TypeMismatch, QStringLiteral("Viewports that are no list"));
        return false;
    }
    out.clear();
    for (const JSONValue &element : value.elements()) {
        if (!element.isObject()) {
            decoder.fail(DecodingError::Kind::TypeMismatch, QStringLiteral("A viewport that is no record"));
            return false;
        }
        // An object that does not decode is skipped and the loop goes on: a list of one sized and
        // one unsized object gives one viewport.
        if (auto viewport = JSONDecoder::decode<TestingViewport>(element, JSONDecoder::Mode::Runner))
            out.append(std::move(*viewport));
    }
    return true;
}

JSONValue TestingViewport::requestJSON() const
{
    QList<JSONValue::Member> members {
        { QStringLiteral("name"), JSONValue(name.wire()) },
        { QStringLiteral("width"), JSONValue(width) },
        { QStringLiteral("height"), JSONValue(height) },
    };
    // Other viewports leave both members out rather than sending false.
    if (isMobile) {
        members.append({ QStringLiteral("isMobile"), JSONValue(true) });
        members.append({ QStringLiteral("hasTouch"), JSONValue(true) });
    }
    return JSONValue::object(std::move(members));
}

JSONValue TestingViewport::requestJSON(const QList<TestingViewport> &viewports)
{
    QList<JSONValue> elements;
    elements.reserve(viewports.size());
    for (const TestingViewport &viewport : viewports)
        elements.append(viewport.requestJSON());
    return JSONValue::array(std::move(elements));
}

QString TestingViewport::id() const
{
    return name.wire() + u'-' + QString::number(width) + u'x' + QString::number(height); // not shown: a key
}

ShownText TestingViewport::label() const
{
    // A right-to-left name leaves the size after it; a long one ends within the picker's width.
    return OutsideText::sentence(
        QStringLiteral("%1 \u00B7 %2\u00D7%3"), OutsideText::elided(name.row(), 48), width, height)
        .action();
}

size_t qHash(const TestingViewport &viewport, size_t seed)
{
    // Covers the same fields as operator==, so equal viewports hash alike; a field added to the
    // struct has to be added here too.
    return Internal::RecordHasher(seed)
        .add(viewport.name)
        .add(viewport.width)
        .add(viewport.height)
        .add(viewport.isMobile)
        .result();
}

namespace TestingViewports {

QList<TestingViewport> options(const QList<TestingViewport> &selection)
{
    QList<TestingViewport> list = TestingViewport::presets();
    for (const TestingViewport &viewport : selection) {
        // Equality takes in the size, so a "desktop" of 1280×800 is listed besides the preset of
        // 1280×720. A viewport that occurs twice in the selection is listed once.
        if (!TestingViewport::presets().contains(viewport) && !list.contains(viewport))
            list.append(viewport);
    }
    return list;
}

QList<TestingViewport> toggled(QList<TestingViewport> selection, const TestingViewport &option, bool on)
{
    if (on) {
        if (!selection.contains(option))
            selection.append(option);
    } else {
        selection.removeAll(option);
    }
    return selection;
}

namespace {

std::optional<qint64> wholeNumber(const QString &text, qint64 low, qint64 high)
{
    // Anchored so that the whole text has to match: "800px" and "8e2" are refused. It also stops "
    // 800", which toLongLong() alone would accept because it ignores surrounding spaces.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits too many for 64 bits pass the pattern but clear ok. Both bounds are included: for a
    // width, 320 and 3840 pass and 319 does not.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<TestingViewport> custom(
    const QString &name, const QString &width, const QString &height, qsizetype selected)
{
    const std::optional<qint64> w = wholeNumber(width, minWidth, maxWidth);
    const std::optional<qint64> h = wholeNumber(height, minHeight, maxHeight);
    // The count is the one before adding: with 9 selected a tenth is allowed, with 10 it is
    // refused.
    if (!w || !h || selected >= maxCount)
        return std::nullopt;
    // A custom viewport is not mobile, whatever its size, so its request carries no touch member.
    return TestingViewport { Outside(name.isEmpty() ? QStringLiteral("custom") : name), *w, *h, false };
}

} // namespace TestingViewports

} // namespace Pelorin
