#pragma once
// The documentation page: a searchable topic list beside the current topic drawn as one article.
// The page keeps no state of its own; the model holds the topic and the query.
#include "Documentation/ArticleDocument.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QTextBrowser;
class QToolButton;
class QPushButton;

namespace Pelorin {

class DocumentationModel;

class DocumentationView : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentationView(DocumentationModel &model, QWidget *parent = nullptr);

    // Opens an address from the article or the toolbar; only http and https go anywhere. Replaced
    // by tests.
    std::function<void(const QUrl &)> openURL;

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildList();
    void selectCurrentRow();
    void renderArticle();
    void applyHighlight();
    void placeCopyButtons();
    void open(const QUrl &url);

    DocumentationModel &m_model;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_webDocs = nullptr;
    QListView *m_list = nullptr;
    QStandardItemModel *m_items = nullptr;
    QLabel *m_noMatches = nullptr;
    QTextBrowser *m_article = nullptr;
    Article m_shown;
    QList<QToolButton *> m_copyButtons;
    QString m_shownTopic;
    QString m_shownHighlight;
};

} // namespace Pelorin
