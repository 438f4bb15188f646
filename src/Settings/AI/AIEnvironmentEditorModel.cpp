/*
 * Holds the environment being edited, checks its keys and hands it to the caller's save. Setters
 * change the model's own copy and emit changed() only when something really changed, and the sheet
 * redraws from that. Both key checks trim as the record's JSON does, so they judge the keys that
 * would be written. canSave() combines them with the name and the running save, and submit() goes
 * by it.
 */
#include "Settings/AI/AIEnvironmentEditorModel.h"

#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Pelorin {

const QStringList &AIEnvironmentEditorModel::palette()
{
    // Kept in lower case, because isChosen() lowers the environment's colour but not the swatch's:
    // a stored "#EF4444" still rings "#ef4444".
    static const QStringList colors { u"#22c55e"_s, u"#f59e0b"_s, u"#ef4444"_s, u"#6366f1"_s, u"#06b6d4"_s,
        u"#ec4899"_s, u"#64748b"_s };
    return colors;
}

std::optional<Outside> AIEnvironmentEditorModel::duplicateKey(const QList<AIEnvVariable> &variables)
{
    QSet<QString> seen;
    for (const AIEnvVariable &variable : variables) {
        const QString key = trimmedHorizontally(variable.key.wire());
        if (key.isEmpty())
            continue;
        // Rows "TOKEN" and " TOKEN " collide here, since both would be written as "TOKEN"; "Token"
        // is a different key.
        if (seen.contains(key))
            return Outside(key);
        seen.insert(key);
    }
    return std::nullopt;
}

std::optional<Outside> AIEnvironmentEditorModel::badKey(const QList<AIEnvVariable> &variables)
{
    // Anchored at the very end: a key that ends in a line break is no name.
    static const QRegularExpression name(QRegularExpression::anchoredPattern(u"[A-Za-z_][A-Za-z0-9_]*"_s));
    for (const AIEnvVariable &variable : variables) {
        const QString key = trimmedHorizontally(variable.key.wire());
        if (!key.isEmpty() && !name.match(key).hasMatch())
            return Outside(key);
    }
    return std::nullopt;
}

AIEnvironmentEditorModel::AIEnvironmentEditorModel(AIEnvironment env, bool isNew, Save save, QObject *parent)
    : AISheetModel(parent)
    , m_env(std::move(env))
    , m_isNew(isNew)
    , m_save(std::move(save))
{ }

void AIEnvironmentEditorModel::setName(const QString &name)
{
    if (name == m_env.name.wire())
        return;
    m_env.name = Outside(name);
    Q_EMIT changed();
}

void AIEnvironmentEditorModel::setColor(const QString &color)
{
    if (color == m_env.color)
        return;
    m_env.color = color;
    Q_EMIT changed();
}

void AIEnvironmentEditorModel::addVariable()
{
    // A new variable brings its own random id, which is how the sheet notices the added row. Its
    // blank key passes both checks, so an unfilled row does not block saving.
    m_env.variables.append(AIEnvVariable());
    Q_EMIT changed();
}

void AIEnvironmentEditorModel::removeVariable(const QUuid &id)
{
    if (m_env.variables.removeIf([&id](const AIEnvVariable &v) { return v.id == id; }) > 0)
        Q_EMIT changed();
}

// Gives a pointer into the list, good only until the list next changes, or null when no row has
// that id. The setters use it at once and do not keep it.
AIEnvVariable *AIEnvironmentEditorModel::variable(const QUuid &id)
{
    for (AIEnvVariable &v : m_env.variables) {
        if (v.id == id)
            return &v;
    }
    return nullptr;
}

void AIEnvironmentEditorModel::setKey(const QUuid &id, const QString &key)
{
    AIEnvVariable *v = variable(id);
    if (!v || v->key.wire() == key)
        return;
    v->key = Outside(key);
    Q_EMIT changed();
}

void AIEnvironmentEditorModel::setValue(const QUuid &id, const QString &value)
{
    AIEnvVariable *v = variable(id);
    if (!v || v->value.wire() == value)
        return;
    v->value = Outside(value);
    Q_EMIT changed();
}

void AIEnvironmentEditorModel::setSecret(const QUuid &id, bool secret)
{
    AIEnvVariable *v = variable(id);
    if (!v || v->secret == secret)
        return;
    v->secret = secret;
    Q_EMIT changed();
}

QString AIEnvironmentEditorModel::confirmTitle() const
{
    return m_isNew ? u"Create"_s : u"Save"_s;
}

bool AIEnvironmentEditorModel::canSave() const
{
    // Being false while a save runs keeps a second submit() from starting another one.
    return !saving() && !trimmedHorizontally(m_env.name.wire()).isEmpty() && !duplicateKey(m_env.variables)
        && !badKey(m_env.variables);
}

QString AIEnvironmentEditorModel::footer() const
{
    if (const auto key = duplicateKey(m_env.variables))
        return OutsideText::sentence(u"\u201c%1\u201d is defined twice."_s, *key);
    return u"Keys are letters, digits and underscores. Values are stored in plain text in ~/.pelorin; "
           u"use Secrets Vault for credentials."_s;
}

void AIEnvironmentEditorModel::submit()
{
    // Checked again here, so that a call which does not come from the button obeys the same rules.
    if (!canSave())
        return;
    // The save takes the record by value, so edits made while it runs do not alter what is being
    // saved, and the model still has its copy for another try after a failure.
    runSave(m_save(m_env));
}

} // namespace Pelorin

#include "moc_AIEnvironmentEditorModel.cpp"
