/*
 * Maps a link from the agent to a page of the app. fromHref() cuts off query and fragment, splits
 * the path at slashes, decodes each piece and then matches the first one against the known
 * sections. Ids are validated after decoding; one that is missing or refused drops the route to
 * the section's general page, and an unknown section yields Unknown with the path.
 */
#include "PelorinKit/AgentRoute.h"
#include "Shared/HexDigit.h"

#include <QStringDecoder>
#include <QStringList>

namespace Pelorin {

namespace Internal {

// Runs on decoded text, so it also catches what escapes can hide: "a%2Fb" arrives as "a/b" and is
// refused, as are dot segments and control characters. The limit of 200 counts UTF-16 units.
bool isValidRoutePiece(const QString &piece)
{
    if (piece.isEmpty() || piece.size() > 200 || piece == u"." || piece == u"..")
        return false;
    for (const char32_t c : piece.toUcs4()) {
        if (c == U'/' || c == U'\\' || c < 0x20 || (c >= 0x7f && c < 0xa0))
            return false;
    }
    return true;
}

} // namespace Internal

namespace {

// Percent escapes decoded as UTF-8; a piece whose escapes do not decode stays as written.
QString decodePiece(QStringView piece)
{
    if (!piece.contains(u'%'))
        return piece.toString();
    QByteArray bytes;
    bytes.reserve(piece.size());
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] != u'%') {
            // Copies the whole run up to the next escape at once; i stops one short of it because
            // the loop adds one.
            const qsizetype next = piece.indexOf(u'%', i);
            const qsizetype end = next < 0 ? piece.size() : next;
            bytes.append(piece.sliced(i, end - i).toUtf8());
            i = end - 1;
            continue;
        }
        // Both digits must lie inside the piece, otherwise the piece is returned undecoded. "%41"
        // gives 4 * 16 + 1 = 65, the letter A.
        const int high = i + 2 < piece.size() ? hexDigit(piece[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(piece[i + 2]) : -1;
        if (low < 0)
            return piece.toString();
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    // Bytes are decoded together at the end because one character may span several escapes, as in
    // "%C3%A9" for "é".
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(bytes);
    return utf8.hasError() ? piece.toString() : decoded;
}

std::optional<QString> validPiece(const QStringList &pieces, qsizetype index)
{
    if (index >= pieces.size() || !Internal::isValidRoutePiece(pieces[index]))
        return std::nullopt;
    return pieces[index];
}

bool isErrorId(const QString &piece)
{
    if (piece.isEmpty() || piece.size() > 12)
        return false;
    // ASCII digits only; QChar::isDigit() would also accept digits of other scripts.
    for (QChar c : piece) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

AgentRoute route(AgentRoute::Kind kind, std::optional<QString> id = {}, std::optional<RunKind> runKind = {})
{
    return AgentRoute { kind, std::move(id), runKind };
}

} // namespace

AgentRoute AgentRoute::fromHref(QStringView href)
{
    using K = AgentRoute::Kind;
    // "/errors/42?tab=1" is cut to "/errors/42" and becomes Errors with id "42".
    qsizetype cut = href.size();
    for (qsizetype i = 0; i < href.size(); ++i) {
        if (href[i] == u'?' || href[i] == u'#') {
            cut = i;
            break;
        }
    }
    const QString path = href.left(cut).toString();
    // Two leading slashes name another host, and skipping empty parts below would otherwise read
    // that host as a section.
    if (path.startsWith(u"//"))
        return route(K::Unknown, path);
    QStringList pieces;
    for (QStringView piece : QStringView(path).split(u'/', Qt::SkipEmptyParts))
        pieces.append(decodePiece(piece));
    if (pieces.isEmpty())
        return route(K::Unknown, path);

    const QString &section = pieces[0];
    // value() gives an empty string when there is no second piece, so the comparisons below need
    // no size check.
    const QString second = pieces.value(1);
    static const std::pair<const char16_t *, K> plain[] = {
        { u"insights", K::Insights },
        { u"users", K::Users },
        { u"explorer", K::Explorer },
        { u"projects", K::Projects },
        { u"code", K::Code },
        { u"developers", K::Developers },
        { u"billing", K::Billing },
        { u"settings", K::Settings },
        { u"agent", K::Agent },
        { u"docs", K::Docs },
        { u"macs", K::Macs },
        { u"notifications", K::Inbox },
        { u"inbox", K::Inbox },
    };
    // These sections take no id; further pieces are ignored.
    for (const auto &[name, kind] : plain) {
        if (section == QStringView(name))
            return route(kind);
    }
    if (section == u"apps")
        return route(K::Apps, validPiece(pieces, 1));
    if (section == u"errors")
        return isErrorId(second) ? route(K::Errors, second) : route(K::Errors);
    if (section == u"reports") {
        const auto kind = runKindFromRawValue(second);
        const auto runId = validPiece(pieces, 2);
        // Only these two kinds lead to a report; another kind or a missing id opens the list of
        // runs.
        if ((kind == RunKind::AppTest || kind == RunKind::BetaTest) && runId)
            return route(K::Report, runId, kind);
        return route(K::Runs);
    }
    if (section == u"runs") {
        const auto kind = runKindFromRawValue(second);
        const auto id = validPiece(pieces, 2);
        return kind && id ? route(K::Run, id, kind) : route(K::Runs);
    }
    if (section == u"findings") {
        const auto id = validPiece(pieces, 1);
        return id ? route(K::Finding, id) : route(K::Findings);
    }
    if (section == u"runner") {
        if (second == u"findings")
            return route(K::Findings);
        if (second == u"macs")
            return route(K::Macs);
        if (second == u"prompts") {
            const auto id = validPiece(pieces, 2);
            return id ? route(K::Prompt, id) : route(K::Prompts);
        }
        return route(K::Runs);
    }
    return route(K::Unknown, path);
}

} // namespace Pelorin
