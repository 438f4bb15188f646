#pragma once
// The fixed material of the developer pages: the cloud's public documents, and the texts built for
// one app and one ingest key (script tag, curl example, assistant prompt, ingest limits).
//
// The ingest key is the cloud's text but lands in a shell command and an HTML attribute the user
// pastes, so it is escaped there; real keys come out unchanged.
#include "PelorinKit/CloudError.h"
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

class QNetworkAccessManager;

namespace Pelorin {

struct DeveloperResource
{
    QString path; // identity; on the cloud's origin
    QString title;
    QString body;

    static const QList<DeveloperResource> &all();
    friend bool operator==(const DeveloperResource &, const DeveloperResource &) = default;
};

namespace DeveloperSnippets {

inline const QString ingestKeyVariable = QStringLiteral("PELORIN_INGEST_KEY");

// (label, value), shown as they are.
const QList<std::pair<QString, QString>> &limits();

QString websiteTag(const QUrl &origin, const QString &key);
QString curl(const QUrl &origin, const QString &key);
// The same example with the key read from the shell's PELORIN_INGEST_KEY variable.
QString curlWithKeyVariable(const QUrl &origin);
QString aiPrompt(const QUrl &origin, const QString &appName, const std::optional<QString> &ingestKey);
// The prompt, then the integration guide downloaded from the origin (https, or http to this
// computer), with its placeholder key replaced by `ingestKey`. Fails with the transport error, or
// with a server error "Couldn't load docs.md" when the download is not a non-empty UTF-8 markdown or
// plain text answer with status 200.
QCoro::Task<std::expected<QString, CloudError>> aiPromptWithDocs(const QUrl &origin, const QString &appName,
    const std::optional<QString> &ingestKey, QNetworkAccessManager *session = nullptr,
    CancellationToken cancel = {});

} // namespace DeveloperSnippets

} // namespace Pelorin
