/*
 * Keeps what the panel shows and whether the user confirmed it, announces a change of that
 * confirmation, and supplies the fixed wording for the saved file, the sheet and the wizard.
 */
#include "RunnerAccount/RecoveryKeyPanelModel.h"

#include "Shared/AssignIfChanged.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

RecoveryKeyPanelModel::RecoveryKeyPanelModel(
    QString key, QString message, QString continueTitle, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_message(std::move(message))
    , m_continueTitle(std::move(continueTitle))
{ }

void RecoveryKeyPanelModel::setSaved(bool saved)
{
    // Writing the value it already has emits nothing, so a listener that sets it again from
    // changed() does not go round in circles.
    if (assignIfChanged(m_saved, saved))
        Q_EMIT changed();
}

QByteArray RecoveryKeyPanelModel::fileText(const QString &key)
{
    // The double line feeds make lines two and four blank, leaving the key alone on line three.
    const QString text = u"Pelorin recovery key\n\n"_s + key
        + u"\n\nKeep this somewhere safe. It resets the password of the local Pelorin account on this computer.\n"_s;
    return text.toUtf8();
}

QString RecoveryKeyPanelModel::suggestedFileName()
{
    return u"Pelorin Recovery Key.txt"_s;
}

QString RecoveryKeyPanelModel::sheetMessage()
{
    return u"This is the only way to reset your password. Store it in your password manager. It will not be shown again."_s;
}

QString RecoveryKeyPanelModel::wizardMessage()
{
    return u"It's the only way to reset your password if you forget it. Store it in your password manager. Pelorin won't show it again."_s;
}

} // namespace Pelorin

#include "moc_RecoveryKeyPanelModel.cpp"
