#pragma once
// The small capsule that says whether something is connected: a green check and "Connected", or a
// dashed circle and "Not connected" in the secondary colour. Other texts serve other states
// ("Enabled" / "Off"). Never truncated or wrapped.
#include "Widgets/Badges.h"

namespace Pelorin {

class ConnStatusPill : public Capsule
{
    Q_OBJECT
public:
    explicit ConnStatusPill(bool on = false, QString onText = tr("Connected"),
        QString offText = tr("Not connected"), QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }

private:
    static Look lookFor(bool on, const QString &onText, const QString &offText);

    bool m_on;
    QString m_onText;
    QString m_offText;
};

} // namespace Pelorin
