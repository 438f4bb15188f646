/*
 * Turns the runner's raw model list into records fit to show. Listed::decode() reads an element as
 * it came, then clean() cuts names at table characters, drops what is no model and fills in
 * defaults for absent members.
 */
#include "Settings/AI/AIOptikonModel.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// The runs of text between table characters; several separators in a row give no empty piece. "│
// yolo │ detect │" gives "yolo" and "detect", a line of borders alone gives nothing.
QStringList optikonPieces(const QString &text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (AIOptikonModel::isTableCharacter(c)) {
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

// Joins the pieces with single spaces, so "find |  objects" becomes "find objects". An absent
// value becomes an empty text.
Outside optikonTidy(const std::optional<Outside> &value)
{
    return Outside(optikonPieces(value.value_or(Outside()).wire()).join(u' '));
}

} // namespace

bool AIOptikonModel::isTableCharacter(QChar c)
{
    switch (c.unicode()) {
    case 0x2500: // ─
    case 0x2501: // ━
    case 0x2502: // │
    case 0x2503: // ┃
    case 0x250F: // ┏
    case 0x2513: // ┓
    case 0x2517: // ┗
    case 0x251B: // ┛
    case 0x2521: // ┡
    case 0x2529: // ┩
    case 0x253C: // ┼
    case 0x2547: // ╇
    case 0x2548: // ╈
    case u'|':
    case u'\t':
        return true;
    default:
        // Covers the no-break space and its like. Line breaks are control characters, not space
        // separators, so they stay in a piece and isModelName() then refuses it.
        return c.category() == QChar::Separator_Space;
    }
}

bool AIOptikonModel::isModelName(const QString &text)
{
    // Anchored at the very end: a trailing line break is no part of a name.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"[A-Za-z0-9][A-Za-z0-9._-]{0,99}"_s));
    return pattern.match(text).hasMatch();
}

AIOptikonModel::Listed AIOptikonModel::Listed::decode(JSONDecoder &decoder)
{
    Listed listed;
    listed.name = decoder.required<Outside>("name");
    listed.task = decoder.optional<Outside>("task");
    listed.description = decoder.optional<Outside>("description");
    listed.sizeMb = decoder.optional<qint64>("sizeMb");
    listed.downloaded = decoder.optional<bool>("downloaded");
    return listed;
}

QList<AIOptikonModel> AIOptikonModel::clean(const QList<Listed> &elements)
{
    QList<AIOptikonModel> models;
    QSet<QString> seen;
    for (const Listed &element : elements) {
        const QString &raw = element.name.wire();
        const QStringList pieces = optikonPieces(raw);
        const QString name = pieces.isEmpty() ? QString() : pieces.first();
        // A border line leaves an empty name, which fails the first test; "│ Model │ Task │"
        // leaves "Model", the header. Repeats are compared with case, so "Yolo" and "yolo" both
        // stay.
        if (!isModelName(name) || name.toLower() == u"model" || seen.contains(name))
            continue;
        seen.insert(name);
        AIOptikonModel model;
        model.name = Outside(name);
        if (name == raw) { // a table line's other cells are not this model's task or description
            model.task = optikonTidy(element.task);
            model.description = optikonTidy(element.description);
        }
        model.sizeMb = element.sizeMb.value_or(0);
        model.downloaded = element.downloaded.value_or(false);
        models.append(model);
    }
    return models;
}

std::optional<QString> AIOptikonModel::sizeText() const
{
    if (sizeMb < 1)
        return std::nullopt;
    // Multiplied as a double because a huge count would overflow 64 bits; the result is then
    // clamped. 500 gives 524,288,000 bytes, "524.29 MB" in an English locale.
    return QLocale().formattedDataSize(
        saturatingInt64(double(sizeMb) * 1048576.0), 2, QLocale::DataSizeSIFormat);
}

} // namespace Pelorin
