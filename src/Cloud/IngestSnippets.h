#pragma once
// The ingest snippets card (the full key with "Copy key", the website and server snippets, the AI
// prompt buttons for the key) and the AI prompt buttons on their own ("✦ Copy AI integration
// prompt", "Copy prompt + full docs", "View API docs ↗").
#include "Shared/Outside.h"

#include <QUrl>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QNetworkAccessManager;

namespace Pelorin {

class AIPromptModel;
class AppModel;
class Clock;
class CodeBlock;

class AIPromptButtons : public QWidget
{
    Q_OBJECT
public:
    AIPromptButtons(AppModel &app, const QUrl &origin, const QString &appName,
        const std::optional<QString> &ingestKey, bool prominent, QWidget *parent = nullptr);

    AIPromptModel &model() const { return *m_model; }
    QPushButton *promptButton() const { return m_prompt; }
    QPushButton *docsButton() const { return m_docs; }
    QPushButton *linkButton() const { return m_link; }
    QLabel *errorLabel() const { return m_error; }

private:
    void sync();

    AIPromptModel *m_model;
    QPushButton *m_prompt;
    QPushButton *m_docs;
    QPushButton *m_link;
    QLabel *m_error;
};

class IngestSnippets : public QWidget
{
    Q_OBJECT
public:
    IngestSnippets(AppModel &app, const Outside &ingestKey, const QString &appName, const QUrl &origin,
        QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    void setTab(int tab);
    QString snippet() const;
    QString explanation() const;
    AIPromptButtons *promptButtons() const { return m_buttons; }

private:
    QString m_key;
    QUrl m_origin;
    int m_tab = 0;
    QWidget *m_code = nullptr;
    QLabel *m_explanation;
    AIPromptButtons *m_buttons;
};

} // namespace Pelorin
