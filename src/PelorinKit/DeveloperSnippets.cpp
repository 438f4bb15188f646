/*
 * Builds the texts a developer pastes elsewhere (script tag, curl command, assistant prompt) from
 * an origin and a key, and holds the fixed tables shown beside them. The builders are plain string
 * functions without shared state; both curl variants end in curlWithBearer() and differ only in
 * how the key reaches the shell text. aiPromptWithDocs() is the one part that uses the network: it
 * checks the address, builds the prompt, downloads the guide, validates the answer and joins the
 * two. A failure there comes back as a CloudError value, with no partial text.
 */
#include "PelorinKit/DeveloperSnippets.h"

#include "Shared/Network.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <memory>

using namespace Qt::StringLiterals;

namespace Pelorin {

const QList<DeveloperResource> &DeveloperResource::all()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QList<DeveloperResource> resources {
        { u"/api/v1/docs.md"_s, u"Integration guide"_s,
            u"One Markdown file with the whole contract, copy-paste middleware and an AI checklist."_s },
        { u"/api/v1/openapi.json"_s, u"OpenAPI 3.1 spec"_s,
            u"Machine-readable ingest and read API for client generators."_s },
        { u"/api/v1/sdk.js"_s, u"Browser SDK"_s,
            u"Page views, sessions, visitors, Web Vitals and JS errors in one script tag."_s },
        { u"/llms.txt"_s, u"llms.txt"_s, u"Pointers for AI crawlers and assistants."_s },
    };
    return resources;
}

namespace DeveloperSnippets {

namespace {

QString originText(const QUrl &origin)
{
    return origin.toString(QUrl::FullyEncoded);
}

// Inside double quotes of a POSIX shell only these four keep a meaning.
QString shellQuoted(const QString &text)
{
    QString result;
    // One pass over the input, so a backslash added here is not escaped again: a$b becomes a\$b.
    for (QChar c : text) {
        if (c == u'\\' || c == u'"' || c == u'$' || c == u'`')
            result += u'\\';
        result += c;
    }
    return result;
}

QString attributeQuoted(const QString &text)
{
    QString result = text;
    // The ampersand goes first. Done later, it would escape the entities just written and turn
    // &quot; into &amp;quot;.
    result.replace(u'&', u"&amp;"_s).replace(u'"', u"&quot;"_s).replace(u'<', u"&lt;"_s);
    return result;
}

bool isLoopback(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Must match the key written in the downloaded guide letter for letter, or the replacement in
// aiPromptWithDocs() finds nothing and the guide keeps its placeholder.
const QString placeholderKey = u"pl_ingest_YOUR_KEY"_s;

// A status of 0 stands for an answer that carried no HTTP status.
CloudError notLoaded(int status)
{
    return CloudError::server(status, u"Couldn't load docs.md"_s);
}

} // namespace

const QList<std::pair<QString, QString>> &limits()
{
    // Display text only: nothing here enforces these numbers, so a changed limit has to be edited
    // by hand.
    static const QList<std::pair<QString, QString>> table {
        { u"Points per request"_s, u"1,000"_s },
        { u"Body size"_s, u"1 MB (gzip ok)"_s },
        { u"Requests / minute / app"_s, u"1,200"_s },
        { u"Tags per point"_s, u"20"_s },
        { u"Backfill window"_s, u"400 days"_s },
        { u"Retention"_s, u"400 days"_s },
        { u"Idempotency window"_s, u"24 hours"_s },
    };
    return table;
}

QString websiteTag(const QUrl &origin, const QString &key)
{
    return u"<script defer src=\""_s + originText(origin) + u"/api/v1/sdk.js\" data-key=\""_s
        + attributeQuoted(key) + u"\"></script>"_s;
}

namespace {

// `bearer` is already shell text inside double quotes.
QString curlWithBearer(const QUrl &origin, const QString &bearer)
{
    // The backslash must stay the last character of its line to continue the shell command. The
    // JSON needs none, because its single quotes span the three lines and keep the double quotes
    // literal. $(uuidgen) is run by the user's shell, so each run of the command sends a fresh
    // idempotency key.
    return QStringList {
        u"curl -X POST "_s + originText(origin) + u"/api/v1/ingest \\"_s,
        u"  -H \"Authorization: Bearer "_s + bearer + u"\" \\"_s,
        u"  -H \"Content-Type: application/json\" \\"_s,
        u"  -H \"Idempotency-Key: $(uuidgen)\" \\"_s,
        u"  -d '{\"metrics\":[{\"name\":\"requests\",\"value\":1,\"tags\":{\"route\":\"/checkout\",\"status\":\"200\"}},"_s,
        u"                  {\"name\":\"latency_ms\",\"value\":182,\"type\":\"distribution\",\"tags\":{\"route\":\"/checkout\"}}],"_s,
        u"       \"events\":[{\"name\":\"signup\",\"tags\":{\"plan\":\"pro\"}}]}'"_s,
    }
        .join(u'\n');
}

} // namespace

QString curl(const QUrl &origin, const QString &key)
{
    return curlWithBearer(origin, shellQuoted(key));
}

QString curlWithKeyVariable(const QUrl &origin)
{
    // Not passed through shellQuoted(): an escaped dollar sign would send the variable's name
    // instead of its value.
    return curlWithBearer(origin, u"$"_s + ingestKeyVariable);
}

QString aiPrompt(const QUrl &origin, const QString &appName, const std::optional<QString> &ingestKey)
{
    // Decided by presence, not content: an absent key makes the assistant read the environment
    // variable or ask for it.
    const QString keyLine = ingestKey
        ? u"Ingest key: "_s + *ingestKey
            + u" \u2014 put it in an env var (PELORIN_INGEST_KEY on servers, a NEXT_PUBLIC_/VITE_ variable for browser code); never commit it."_s
        : u"Read the ingest key from the PELORIN_INGEST_KEY env var (ask me for it if it is not set)."_s;
    return QStringList {
        u"Integrate Pelorin usage metrics into this codebase for my app \""_s + appName + u"\"."_s,
        u"Read the complete integration guide at "_s + originText(origin)
            + u"/api/v1/docs.md and follow its \"Checklist for AI assistants\" exactly:"_s,
        u"- websites: add the browser SDK script tag once in the root layout"_s,
        u"- servers: record requests, errors and latency_ms for every request via middleware, tagged with the route template, method and status"_s,
        u"- add a few business events with pelorin.track / count"_s,
        keyLine,
        u"When done, verify the key with the GET request from the guide and tell me which files you changed."_s,
    }
        .join(u'\n');
}

QCoro::Task<std::expected<QString, CloudError>> aiPromptWithDocs(const QUrl &origin, const QString &appName,
    const std::optional<QString> &ingestKey, QNetworkAccessManager *session, CancellationToken cancel)
{
    // The guide steers the user's coding assistant: never take it over plain http from afar.
    const QString scheme = origin.scheme().toLower();
    if (!(scheme == u"https" || (scheme == u"http" && isLoopback(origin.host()))))
        co_return std::unexpected(
            CloudError::notSent(u"The documentation address must use https; nothing was sent."_s));
    const QUrl address(originText(origin) + u"/api/v1/docs.md"_s);
    // What the rest needs from the reference parameters is copied before the co_await, because the
    // caller's objects may be gone when the coroutine resumes.
    const QString prompt = aiPrompt(origin, appName, ingestKey);
    const QString key = ingestKey.value_or(QString());
    const bool replaceKey = ingestKey.has_value();

    QNetworkRequest request(address);
    // Keeps a redirect from leading an https request down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The coroutine owns the reply, so it is deleted on each way out below.
    std::unique_ptr<QNetworkReply> reply((session ? *session : sharedNetwork()).get(request));
    co_await awaitReply(reply.get(), cancel);

    // Qt also reports an error for answers such as 404. Those carry a status and go on to the
    // check below; only a request that got no HTTP answer is a transport error.
    if (reply->error() != QNetworkReply::NoError
        && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_return std::unexpected(
            CloudError::transport(reply->errorString(), wasCancelled(reply.get(), cancel)));
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        co_return std::unexpected(notLoaded(0));
    const int status = statusAttribute.toInt();
    const QString contentType = QString::fromLatin1(reply->rawHeader("Content-Type")).toLower();
    const bool textual = contentType.contains(u"markdown"_s) || contentType.startsWith(u"text/plain"_s);
    const QByteArray body = reply->readAll();
    // Stateless makes a sequence cut off at the end of the body an error instead of keeping it for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so hasError() may be asked only after this
    // line.
    QString guide = decoder.decode(body);
    // An HTML page served with status 200 fails here too, and the error then carries that 200.
    if (status != 200 || !textual || decoder.hasError() || guide.isEmpty())
        co_return std::unexpected(notLoaded(status));
    // Only the guide is searched, and each occurrence is replaced; without a key the placeholder
    // stays.
    if (replaceKey)
        guide.replace(placeholderKey, key);
    co_return prompt + u"\n\n---\n\n"_s + guide;
}

} // namespace DeveloperSnippets

} // namespace Pelorin
