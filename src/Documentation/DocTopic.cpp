/*
 * Joins a fixed table of topics with their markdown resources and fills in the addresses known to
 * the build. The list is made on the first call of all() and then kept for the life of the
 * program, so find can return a pointer into it that callers may hold and compare.
 */
#include "Documentation/DocTopic.h"

#include "BuildInfo.h"
#include "PelorinKit/CloudClient.h"

#include <QFile>

namespace Pelorin::DocTopics {

namespace {

struct Entry
{
    const char *id;
    const char *title;
    const char *symbol;
};

// The order here is the list order. An id is also the resource's file name, so renaming one means
// renaming both.
constexpr Entry entries[] = {
    { "overview", "Overview", "eye" },
    { "getting-started", "Getting Started", "flag.checkered" },
    { "workflows", "Workflows", "flowchart" },
    { "app-testing", "App Testing", "checklist" },
    { "beta-testing", "Beta Testing", "ladybug" },
    { "recordings", "Recordings", "record.circle" },
    { "notifications", "Notifications", "bell" },
    { "settings", "Settings", "gearshape" },
    { "mcp", "MCP Server", "point.3.connected.trianglepath.dotted" },
    { "shortcuts", "Keyboard Shortcuts", "keyboard" },
    { "api", "API Reference", "chevron.left.forwardslash.chevron.right" },
    { "troubleshooting", "Troubleshooting", "wrench.and.screwdriver" },
};

QString text(const QString &id)
{
    QFile file(u":/docs/" + id + u".md");
    // A topic whose resource cannot be opened stays in the list with an empty text.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString markdown = QString::fromUtf8(file.readAll());
    // The addresses are the build's, not the text's.
    QString cloud = CloudClient::productionBaseURL().toString();
    // Dropped so that a path written after the placeholder does not start with a double slash.
    if (cloud.endsWith(u'/'))
        cloud.chop(1);
    markdown.replace(QStringLiteral("%CLOUD_URL%"), cloud);
    markdown.replace(QStringLiteral("%ISSUE_TRACKER%"), QString::fromUtf8(BuildInfo::issueTracker));
    return markdown;
}

} // namespace

const QList<DocTopic> &all()
{
    static const QList<DocTopic> topics = [] {
        QList<DocTopic> list;
        for (const Entry &e : entries) {
            const QString id = QString::fromLatin1(e.id);
            list.append(
                DocTopic { id, QString::fromLatin1(e.title), QString::fromLatin1(e.symbol), text(id) });
        }
        return list;
    }();
    return topics;
}

const DocTopic *find(const QString &id)
{
    for (const DocTopic &topic : all()) {
        if (topic.id == id)
            return &topic;
    }
    return nullptr;
}

} // namespace Pelorin::DocTopics
