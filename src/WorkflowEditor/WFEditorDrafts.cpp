/*
 * Keeps a runner account's unsaved editor work and lists it by title for a prompt. setOpen() and
 * clearOpen() set and drop the key and hook together, and unsavedTitles() uses that key to leave
 * the open editor's stored entries out.
 */
#include "WFEditorDrafts.h"

#include "Runner/RunnerAuth.h"

namespace Pelorin {

std::shared_ptr<WFEditorDrafts> WFEditorDrafts::of(RunnerAuth &auth)
{
    return auth.account().written<WFEditorDrafts>();
}

void WFEditorDrafts::setOpen(QString key, Open hook)
{
    m_openId = std::move(key);
    m_open = std::move(hook);
}

void WFEditorDrafts::clearOpen()
{
    m_openId.reset();
    m_open.reset();
}

QStringList WFEditorDrafts::unsavedTitles()
{
    QStringList titles;
    const std::optional<QString> &current = m_openId;
    for (auto it = m_docs.cbegin(); it != m_docs.cend(); ++it) {
        if (current && it.key() == *current)
            continue;
        titles.append(it.value()["name"].string().value_or(it.key()));
    }
    for (auto it = m_jsonText.cbegin(); it != m_jsonText.cend(); ++it) {
        // A key with both a document and JSON text was listed by the loop above, so it counts
        // once.
        if ((current && it.key() == *current) || m_docs.contains(it.key()))
            continue;
        titles.append(it.key());
    }
    if (Open *hook = open(); hook && hook->isDirty && hook->isDirty())
        titles.prepend(hook->title);
    return titles;
}

void WFEditorDrafts::reset()
{
    m_docs.clear();
    m_jsonText.clear();
    clearOpen();
}

} // namespace Pelorin
