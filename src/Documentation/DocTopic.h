#pragma once
// The built-in user guide: twelve topics compiled in as resources, in their fixed list order. Nothing
// is read from disk or the network. The texts use DocArticle's line grammar.
//
// Main thread or any thread after the first call (the list is built once).
#include <QList>
#include <QString>

namespace Pelorin {

struct DocTopic
{
    QString id; // stable; stored as the viewer's selection
    QString title;
    QString symbol; // icon name of the list row
    QString markdown;

    friend bool operator==(const DocTopic &, const DocTopic &) = default;
};

namespace DocTopics {

// The twelve topics; "overview" first (the viewer's fallback).
const QList<DocTopic> &all();

// The topic named `id`; nothing when no topic has it.
const DocTopic *find(const QString &id);

} // namespace DocTopics

} // namespace Pelorin
