#include "WFEditorDrafts.h"

namespace Pelorin {

namespace {
std::optional<WFEditorDrafts::Open> &draftsHook()
{
    static std::optional<WFEditorDrafts::Open> hook;
    return hook;
}
} // namespace

QHash<QString, JSONValue> &WFEditorDrafts::docs()
{
    static QHash<QString, JSONValue> map;
    return map;
}

QHash<QString, QString> &WFEditorDrafts::jsonText()
{
    static QHash<QString, QString> map;
    return map;
}

std::optional<QString> &WFEditorDrafts::openId()
{
    static std::optional<QString> id;
    return id;
}

WFEditorDrafts::Open *WFEditorDrafts::open()
{
    return draftsHook() ? &*draftsHook() : nullptr;
}

void WFEditorDrafts::setOpen(QString key, Open hook)
{
    openId() = std::move(key);
    draftsHook() = std::move(hook);
}

void WFEditorDrafts::clearOpen()
{
    openId().reset();
    draftsHook().reset();
}

QStringList WFEditorDrafts::unsavedTitles()
{
    QStringList titles;
    const std::optional<QString> &current = openId();
    for (auto it = docs().cbegin(); it != docs().cend(); ++it) {
        if (current && it.key() == *current)
            continue;
        titles.append(it.value()["name"].string().value_or(it.key()));
    }
    for (auto it = jsonText().cbegin(); it != jsonText().cend(); ++it) {
        if ((current && it.key() == *current) || docs().contains(it.key()))
            continue;
        titles.append(it.key());
    }
    if (Open *hook = open(); hook && hook->isDirty && hook->isDirty())
        titles.prepend(hook->title);
    return titles;
}

void WFEditorDrafts::reset()
{
    docs().clear();
    jsonText().clear();
    clearOpen();
}

} // namespace Pelorin
