#pragma once
// The "Billing" page: the credit balance, the plan and its actions, the plans and packs on sale
// (bought in the browser, then checked for when the user comes back), and the credit activity.
// Loads when shown and on every cloud version change; no timer.
#include "Shared/ShownText.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AccountContent;
class AppModel;
class ApplicationStateSource;
class BillingModel;
class ErrorBanner;
class NoticeBanner;
class RefreshButton;
class TransactionsModel;
class TransactionsSortProxy;
struct BillingSummary;

class BillingView : public QWidget
{
    Q_OBJECT
public:
    // `state` tells when the application becomes active; none: the application's own. A state
    // without a parent becomes the view's.
    explicit BillingView(AppModel &app, ApplicationStateSource *state = nullptr, QWidget *parent = nullptr);
    ~BillingView() override;

    BillingModel &model() const { return *m_model; }
    QTableView *activityTable() const { return m_activity; }
    // Opens the cancel confirmation; "Cancel Plan" cancels, "Keep Plan" (the default) does nothing.
    void confirmCancel();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncContent();
    void syncSections();
    void syncNotice();
    void syncActivity(const BillingSummary &summary);
    QWidget *tierSection(const ShownText &title, const QString &suffix, const QString &cta, bool plans,
        const BillingSummary &summary);

    BillingModel *m_model;
    ApplicationStateSource *m_state;
    bool m_shown = false;
    RefreshButton *m_refresh;
    QToolButton *m_portal;
    AccountContent *m_content;
    ErrorBanner *m_banner;
    NoticeBanner *m_notice;
    QWidget *m_checking;
    ErrorBanner *m_notConfigured;
    QWidget *m_sections;
    QVBoxLayout *m_sectionsLayout;
    TransactionsModel *m_transactions;
    TransactionsSortProxy *m_sorted;
    QTableView *m_activity;
    QWidget *m_noActivity;
};

} // namespace Pelorin
