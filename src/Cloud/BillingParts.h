#pragma once
// Pieces of the Billing page: the notice banner, the activity table's model and its sort, and a tier
// card.
#include "Cloud/BillingModel.h"
#include "Cloud/CloudAccountParts.h"
#include "PelorinKit/Billing.h"

#include <QFrame>
#include <QSortFilterProxyModel>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace Pelorin {

// A tinted row: the tone's symbol, the text (selectable), "Refresh" when given, and a dismiss cross.
class NoticeBanner : public QFrame
{
    Q_OBJECT
public:
    explicit NoticeBanner(QWidget *parent = nullptr);
    void set(
        const BillingModel::Notice &notice, std::function<void()> refresh, std::function<void()> dismiss);
    QString text() const;
    QPushButton *refreshButton() const { return m_refresh; }
    QToolButton *dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor tint() const;

    BillingModel::Notice m_notice;
    QLabel *m_icon;
    QLabel *m_text;
    QPushButton *m_refresh;
    QToolButton *m_dismiss;
    std::function<void()> m_refreshAction;
    std::function<void()> m_dismissAction;
};

// The activity rows. A row's description is made when the rows are set, never at a paint: a paint,
// a hover or a sort reads what was made.
class TransactionsModel : public AccountRecordTable<BillingTransaction>
{
public:
    enum Column { Date, Description, Credits };
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit TransactionsModel(QObject *parent = nullptr);
    void setRecords(QList<BillingTransaction> records);
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QStringList m_descriptions; // by row
};

// Sorts by date or by amount; equal keys keep the reply's order.
class TransactionsSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// One plan or pack: name and pills, price and suffix, credits, description, and the action.
class TierCard : public QFrame
{
    Q_OBJECT
public:
    struct State
    {
        bool current = false;
        bool opening = false;
        bool enabled = true;
    };
    TierCard(const BillingTier &tier, const QString &suffix, const QString &cta, State state,
        std::function<void()> action, QWidget *parent = nullptr);
    QPushButton *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_popular;
    QPushButton *m_button;
};

} // namespace Pelorin
