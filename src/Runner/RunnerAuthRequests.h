#pragma once
// The account requests of RunnerAuth and the lenient reading of their answers. Requests and bodies
// are built here, outside the coroutines: see Gcc12Coroutines.h.
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"

#include <optional>

namespace Pelorin::Internal {

// The text of a key; none when it has none or it is empty.
inline std::optional<QString> nonEmptyText(const JSONValue &value)
{
    auto text = value.string();
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// A flag: true for true, a non-zero number or "true", "1", "yes"; false for anything else.
inline bool flag(const JSONValue &value)
{
    return value.boolValue().value_or(false);
}

inline HttpRequest accountGet(QString path, bool authenticated = false, CancellationToken cancel = {})
{
    HttpRequest request;
    request.path = UrlPath(std::move(path));
    request.authenticated = authenticated;
    request.cancel = std::move(cancel);
    return request;
}

inline HttpRequest accountPost(QString path, JSONValue body, bool authenticated = false)
{
    HttpRequest request;
    request.method = "POST";
    request.path = UrlPath(std::move(path));
    request.body = std::move(body);
    request.authenticated = authenticated;
    return request;
}

inline HttpRequest gitHubPoll(const QString &state, CancellationToken cancel)
{
    HttpRequest request = accountGet(QStringLiteral("/auth/github/poll"), false, std::move(cancel));
    request.query.append(HttpQueryItem { QStringLiteral("state"), state });
    return request;
}

inline JSONValue twoTexts(
    const char *firstKey, const QString &first, const char *secondKey, const QString &second)
{
    return JSONValue::object(
        { { QString::fromLatin1(firstKey), first }, { QString::fromLatin1(secondKey), second } });
}

inline JSONValue loginBody(const QString &password, const std::optional<QString> &deviceToken)
{
    QList<JSONValue::Member> members { { QStringLiteral("password"), password } };
    if (deviceToken)
        members.append({ QStringLiteral("deviceToken"), *deviceToken });
    return JSONValue::object(std::move(members));
}

inline JSONValue mfaBody(const QString &challenge, const QString &code, bool remember, const QString &label)
{
    return JSONValue::object(
        { { QStringLiteral("challengeToken"), challenge }, { QStringLiteral("code"), code },
            { QStringLiteral("rememberDevice"), remember }, { QStringLiteral("deviceLabel"), label } });
}

inline JSONValue forgetDeviceBody(const QString &deviceToken)
{
    return JSONValue::object({ { QStringLiteral("deviceToken"), deviceToken } });
}

} // namespace Pelorin::Internal
