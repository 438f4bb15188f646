#pragma once
// The run comparison page of the compare route: a Before and an After run of one webapp and their
// findings split into new, fixed and still present. A thin view over BetaRunCompareModel, which it
// owns: each time the page comes on screen it loads again, and leaving it cancels the loads.
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class EmptyState;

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
    QWidget *resultsView() const { return m_results; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();
    void syncPickers();
    QWidget *card(const QString &title, QList<struct BetaFinding> findings);

    BetaRunCompareModel *m_model;
    NavPath &m_path;
    QComboBox *m_pickerA = nullptr;
    QComboBox *m_pickerB = nullptr;
    QToolButton *m_swap = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_choose = nullptr;
    EmptyState *m_failure = nullptr;
    QWidget *m_results = nullptr;
    QWidget *m_resultsBody = nullptr;
};

} // namespace Pelorin
