#pragma once
// The recovery key panel's state: the key shown once, and whether the user confirmed that it is
// stored somewhere safe. The panel keeps no other copy of the key. Main thread.
#include <QObject>
#include <QString>

namespace Pelorin {

class RecoveryKeyPanelModel : public QObject
{
    Q_OBJECT
public:
    RecoveryKeyPanelModel(QString key, QString message, QString continueTitle, QObject *parent = nullptr);

    QString key() const { return m_key; }
    QString message() const { return m_message; }
    QString continueTitle() const { return m_continueTitle; }
    bool saved() const { return m_saved; }
    void setSaved(bool saved);

    // The text file "Save to File…" writes: five lines, each ending with a line feed.
    static QByteArray fileText(const QString &key);
    static QString suggestedFileName();

    // The sheet's message; the wizard passes its own.
    static QString sheetMessage();
    static QString wizardMessage();

Q_SIGNALS:
    void changed();

private:
    QString m_key;
    QString m_message;
    QString m_continueTitle;
    bool m_saved = false;
};

} // namespace Pelorin
