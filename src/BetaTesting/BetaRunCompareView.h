#pragma once
// The run comparison page of the compare route: a Before and an After run of one webapp and their
// findings split into new, fixed and still present. A thin view over BetaRunCompareModel, which it
// owns: each time the page comes on screen it loads again, and leaving it cancels the loads. Each
// card lists its findings in a list view over a small model, painted by a delegate, so a thousand
// findings cost the rows on screen and a new scheme only repaints them.
#include "BetaTesting/BetaTestingRecords.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class CompareFindingList;
class CompareFindingRows;
class EmptyState;
class ErrorBanner;
class SectionCard;

class AppModel;
class BetaRunCompareModel;
class NavPath;

class BetaRunCompareView : public QWidget
{
    Q_OBJECT
public:
    BetaRunCompareView(AppModel &app, QString projectId, std::optional<QString> runA,
        std::optional<QString> runB, NavPath &path, QWidget *parent = nullptr);

    BetaRunCompareModel &model() const { return *m_model; }
    QComboBox *pickerA() const { return m_pickerA; }
    QComboBox *pickerB() const { return m_pickerB; }
    QToolButton *swapButton() const { return m_swap; }
    QWidget *content() const; // the view shown under the pickers
    QWidget *chooseView() const { return m_choose; }
    EmptyState *failureView() const { return m_failure; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the pair's findings
    ErrorBanner *runsError() const { return m_runsError; }
    QWidget *resultsView() const { return m_results; }
    // The lists of the new, fixed and persisting findings; empty before results were shown.
    QList<QListView *> findingLists() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();
    void syncPickers();
    void syncColors();
    void buildResults();

    struct Card
    {
        SectionCard *card = nullptr;
        QLabel *none = nullptr;
        CompareFindingRows *rows = nullptr;
        CompareFindingList *list = nullptr;
        QList<BetaFinding> shown; // the model's list the rows show
    };

    BetaRunCompareModel *m_model;
    NavPath &m_path;
    QComboBox *m_pickerA = nullptr;
    QComboBox *m_pickerB = nullptr;
    QToolButton *m_swap = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_choose = nullptr;
    EmptyState *m_failure = nullptr;
    ErrorBanner *m_loadError = nullptr;
    ErrorBanner *m_runsError = nullptr;
    QWidget *m_results = nullptr;
    QWidget *m_resultsBody = nullptr;
    QLabel *m_newCount = nullptr;
    QLabel *m_fixedCount = nullptr;
    QLabel *m_persistingCount = nullptr;
    QLabel *m_cutNotice = nullptr;
    Card m_cards[3];
    QList<QLabel *> m_secondaryTexts; // in the secondary colour of the scheme of the moment
};

} // namespace Pelorin
