#pragma once
// The Collaborate tab: the failure banner, the Tags card (pills, quick add, the tag sheet), the
// Comments card (rows with Edit, Copy and Delete, the inline editor, the composer that grows from
// one to six lines and posts on Ctrl+Return) and the Share card (share link, token, receipt).
// Main thread.
#include "RunDetail/RunCollaborateModel.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace Pelorin {

class ErrorBanner;
class FlowLayout;
class RunDetailModel;
class RunsTagSheetModel;

class RunCollaboratePane : public QWidget
{
    Q_OBJECT
public:
    RunCollaboratePane(
        RunDetailModel &page, std::function<void(const QString &)> copyText, QWidget *parent = nullptr);
    ~RunCollaboratePane() override;

    RunCollaborateModel &model() { return m_model; }
    ErrorBanner *banner() const { return m_banner; }
    QWidget *tagsBody() const { return m_tags; }
    QWidget *commentsCard() const { return m_commentsCard; }
    QWidget *commentsBody() const { return m_comments; }
    QPlainTextEdit *composer() const { return m_composer; }
    QPushButton *postButton() const { return m_post; }
    QWidget *shareBody() const { return m_share; }
    QPushButton *createShareButton() const { return m_createShare; }
    QPushButton *receiptButton() const { return m_receipt; }
    QDialog *tagSheet() const;
    void openTagSheet();
    // Texts of the labels of a part, in order, for tests.
    static QStringList texts(QWidget *part);

private:
    void sync();
    void syncTags();
    void syncComments();
    void syncShare();
    void syncComposer();
    QWidget *commentRow(const RunCommentItem &comment);

    RunCollaborateModel m_model;
    ErrorBanner *m_banner;
    QWidget *m_tags;
    QWidget *m_commentsCard;
    QWidget *m_comments;
    QPlainTextEdit *m_composer;
    QPushButton *m_post;
    QWidget *m_share;
    QPushButton *m_createShare;
    QPushButton *m_receipt;
    QLabel *m_commentsTitle = nullptr;
    QPointer<QDialog> m_tagSheet;
    RunsTagSheetModel *m_tagSheetModel = nullptr;
    CancellationSource m_sheetTasks;
};

} // namespace Pelorin
