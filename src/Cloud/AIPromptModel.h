#pragma once
// The state of the AI prompt buttons' "Copy prompt + full docs": the fetch of the integration
// guide, then "Copied" for 1.5 s, or the failure line "Nothing was copied: …". The button stays
// disabled from the press until the confirmation ends. A cancelled fetch shows nothing. The fetch
// runs to its end when the buttons go, and touches this model only while it lives.
// Widget-free: the copy itself is the view's (`copy`). Main thread only.
#include "Shared/Clock.h"
#include "Shared/ShownText.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace Pelorin {

class AIPromptModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds copiedFor { 1500 };

    AIPromptModel(QUrl origin, QString appName, std::optional<QString> ingestKey,
        Clock &clock = Clock::system(), QObject *parent = nullptr);

    // The prompt without the guide.
    QString prompt() const;
    const QUrl &origin() const { return m_origin; }
    bool hasKey() const { return m_ingestKey.has_value(); }
    // The origin with "/docs" appended to its path.
    QUrl docsURL() const;

    bool loadingDocs() const { return m_loadingDocs; }
    bool copiedDocs() const { return m_copiedDocs; }
    const std::optional<ShownText> &docsError() const { return m_docsError; }

    void copyWithDocs(QNetworkAccessManager *network = nullptr);

Q_SIGNALS:
    void changed();
    // Put this text on the clipboard.
    void copy(const QString &text);

private:
    static QCoro::Task<> run(QPointer<AIPromptModel> self, QUrl origin, QString appName,
        std::optional<QString> key, QNetworkAccessManager *network, Clock *clock);

    const QUrl m_origin;
    const QString m_appName;
    const std::optional<QString> m_ingestKey;
    Clock &m_clock;
    bool m_loadingDocs = false;
    bool m_copiedDocs = false;
    std::optional<ShownText> m_docsError;
};

} // namespace Pelorin
