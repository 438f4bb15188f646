#pragma once
// The environment sheet's state: its own copy of the record (name, colour, variables), the key
// checks that keep the confirm button disabled, and the caller's save. The copy goes to `save`
// untouched (keys untrimmed, blank rows kept); the record's JSON trims and drops them. Main thread.
#include "Settings/AI/AIEnvironment.h"
#include "Settings/AI/AISheetModel.h"

#include <QStringList>
#include <functional>

namespace Pelorin {

class AIEnvironmentEditorModel : public AISheetModel
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<ShownText>>(AIEnvironment)>;

    // The swatches, in the order the sheet shows them.
    static const QStringList &palette();
    // The first key, trimmed, that an earlier row already has (exact comparison; blank keys skipped).
    static std::optional<Outside> duplicateKey(const QList<AIEnvVariable> &variables);
    // The first non-blank trimmed key that is not letters, digits and underscores, led by no digit.
    static std::optional<Outside> badKey(const QList<AIEnvVariable> &variables);

    AIEnvironmentEditorModel(AIEnvironment env, bool isNew, Save save, QObject *parent = nullptr);

    const AIEnvironment &env() const { return m_env; }
    bool isNew() const { return m_isNew; }
    void setName(const QString &name);
    void setColor(const QString &color);
    // Whether `swatch` carries the ring: the colour, in lower case, is that swatch.
    bool isChosen(const QString &swatch) const { return m_env.color.toLower() == swatch; }
    void addVariable();
    // Removes the row of that id only, whatever its key.
    void removeVariable(const QUuid &id);
    void setKey(const QUuid &id, const QString &key);
    void setValue(const QUuid &id, const QString &value);
    void setSecret(const QUuid &id, bool secret);

    QString confirmTitle() const;
    bool canSave() const;
    // The footer: the duplicate key's message (shown in red) or the hint.
    QString footer() const;
    bool footerIsWarning() const { return duplicateKey(m_env.variables).has_value(); }

    // Hands the copy to the caller's save; closeRequested() follows a success.
    void submit();

private:
    AIEnvVariable *variable(const QUuid &id);

    AIEnvironment m_env;
    bool m_isNew;
    Save m_save;
};

} // namespace Pelorin
