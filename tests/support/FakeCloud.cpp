#include "FakeCloud.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Test {

FakeCloud::FakeCloud()
{
    routeEveryEndpoint();
}

void FakeCloud::answer(const QByteArray &method, const QString &rawPath, FakeResponse response)
{
    m_server.route(method, rawPath, std::move(response));
}

void FakeCloud::answerPrefix(const QByteArray &method, const QString &rawPrefix, FakeResponse response)
{
    m_server.routePrefix(method, rawPrefix, std::move(response));
}

void FakeCloud::answerEverything(FakeResponse response)
{
    m_server.clearRoutes();
    m_server.setFallback([response](const FakeRequest &) { return response; });
}

FakeResponse FakeCloud::reply(const JSONValue &value, int status)
{
    return FakeResponse::json(value.serialize().value_or(QByteArray()), status);
}

FakeResponse FakeCloud::errorReply(int status, const QString &message)
{
    return reply(JSONValue::object({{u"error"_s, message}}), status);
}

FakeResponse FakeCloud::body(Body shape, int status)
{
    switch (shape) {
    case Body::Empty:
        return FakeResponse::empty(status);
    case Body::Whitespace:
        return FakeResponse::json(" \n", status);
    case Body::NotJSON:
        return FakeResponse::text("upstream went away", status);
    case Body::Html:
        return FakeResponse::text("<html><body>Bad gateway</body></html>", status, "text/html");
    case Body::EmptyObject:
        return FakeResponse::json("{}", status);
    case Body::Array:
        return FakeResponse::json("[1,2]", status);
    case Body::Text:
        return FakeResponse::json("\"done\"", status);
    case Body::Null:
        return FakeResponse::json("null", status);
    }
    return FakeResponse::empty(status);
}

JSONValue FakeCloud::replaced(const JSONValue &record, const QString &key, const JSONValue &value)
{
    QList<JSONValue::Member> members = record.members();
    bool found = false;
    for (auto &member : members) {
        if (member.first == key) {
            member.second = value;
            found = true;
        }
    }
    if (!found)
        members.append({key, value});
    return JSONValue::object(std::move(members));
}

FakeResponse FakeCloud::withoutKey(const JSONValue &record, const QString &key, int status)
{
    QList<JSONValue::Member> members = record.members();
    members.removeIf([&](const JSONValue::Member &member) { return member.first == key; });
    return reply(JSONValue::object(std::move(members)), status);
}

FakeResponse FakeCloud::withNull(const JSONValue &record, const QString &key, int status)
{
    return reply(replaced(record, key, JSONValue()), status);
}

QDateTime FakeCloud::sampleDate()
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);
}

CloudUser FakeCloud::sampleUser()
{
    CloudUser user;
    user.id = u"u_1"_s;
    user.name = u"Ada Example"_s;
    user.email = u"ada@example.com"_s;
    user.providers = QStringList{u"github"_s, u"email"_s};
    user.hasPassword = true;
    return user;
}

MeResponse FakeCloud::sampleMe()
{
    MeResponse me;
    me.user = sampleUser();
    me.billing.enabled = true;
    me.billing.balance = 12.5;
    return me;
}

NativeTokenResponse FakeCloud::sampleNativeToken()
{
    NativeTokenResponse response;
    response.token = u"plt_sample_secret"_s;
    response.user = sampleUser();
    return response;
}

void FakeCloud::routeEveryEndpoint()
{
    answer("POST", u"/api/native/token"_s, reply(sampleNativeToken().encode()));
    answer("POST", u"/api/native/revoke"_s, FakeResponse::empty(204));
    answer("GET", u"/api/me"_s, reply(sampleMe().encode()));
}

} // namespace Pelorin::Test
