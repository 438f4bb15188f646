#pragma once
// The application model over the fake runner, signed in and connected, with the recording routes:
// the list from `list` (or per page from `pages`), the disk use from `storage`, frames and
// thumbnails from `frames` / `thumbnails` by the raw path's last segment, a recording's events,
// notes and suggestions as empty lists, and every action answered from `actions` ("METHOD
// rawPath" → reply), else 200 {"ok":true}.
#include "AppFixture.h"
#include "AppModel/AppModel.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>

namespace Pelorin::Test {

struct RecordingsFixture : AppFixture
{
    QByteArray list = R"({"sessions":[],"total":0})";
    QHash<QString, QByteArray> pages; // by "page" query value; falls back to `list`
    QByteArray storage = R"({"totalBytes":2048,"sessionCount":3})";
    int storageStatus = 200;
    int listStatus = 200;
    QHash<QString, QByteArray> frames; // frame index → bytes
    QHash<QString, QByteArray> thumbnails; // session id → bytes
    QHash<QString, FakeResponse> actions;
    bool holdFrames = false;

    RecordingsFixture()
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route("GET", QStringLiteral("/api/recordings"), [this](const FakeRequest &request) {
            if (listStatus != 200)
                return FakeResponse::json(R"({"error":"List broke"})", listStatus);
            return FakeResponse::json(pages.value(request.queryValue(QStringLiteral("page")), list));
        });
        runner.route("GET", QStringLiteral("/api/recordings/storage-usage"),
            [this](const FakeRequest &) { return FakeResponse::json(storage, storageStatus); });
        runner.routePrefix("*", QStringLiteral("/api/recordings/"), [this](const FakeRequest &request) {
            const QString key
                = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
            if (actions.contains(key))
                return actions.value(key);
            const QList<QByteArray> parts = request.rawPath.split('/');
            if (request.method == "GET" && parts.size() == 6 && parts[4] == "frames") {
                if (holdFrames)
                    return FakeResponse::held();
                const QString index = QString::fromUtf8(parts[5]);
                return frames.contains(index)
                    ? FakeResponse::text(frames.value(index), 200, "application/octet-stream")
                    : FakeResponse::json(R"({"error":"Not Found"})", 404);
            }
            if (request.method == "GET" && parts.size() == 5 && parts[4] == "thumbnail") {
                const QString id = QString::fromUtf8(parts[3]);
                return thumbnails.contains(id)
                    ? FakeResponse::text(thumbnails.value(id), 200, "application/octet-stream")
                    : FakeResponse::json(R"({"error":"Not Found"})", 404);
            }
            // A recording's lists as a runner sends them when it has none.
            if (request.method == "GET" && parts.size() == 5) {
                for (const char *list : { "events", "annotations", "suggestions" })
                    if (parts[4] == list)
                        return FakeResponse::json("{\"" + QByteArray(list) + "\":[]}");
                if (parts[4] == "summary")
                    return FakeResponse::json("{}");
            }
            return FakeResponse::json(R"({"ok":true})");
        });
    }

    QList<FakeRequest> listRequests() const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : runner.requests())
            if (request.method == "GET" && request.rawPath == "/api/recordings")
                found.append(request);
        return found;
    }

    // One colour, encoded in `format` ("PNG", "JPEG", "WEBP").
    static QByteArray image(QColor color, QSize size = { 8, 6 }, const char *format = "PNG")
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    }
};

} // namespace Pelorin::Test
