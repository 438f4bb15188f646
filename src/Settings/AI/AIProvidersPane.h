#pragma once
// The AI Providers pane: the runner's AI switch with its availability and spend, the primary,
// fallback and optional tertiary provider (provider, model, key, base URL, connection test), the
// request options and Save, which stays disabled beside the reason while the form is invalid.
// Everything it shows lives in AIProvidersModel; the view only redraws it. Main thread.
#include "Settings/AI/AIProvidersModel.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class AIModelPicker;
class AppModel;
class IntField;
class PaneActions;
class PaneTestResultLabel;
class RunnerPane;
class SecretField;

class AIProvidersPane : public QWidget
{
    Q_OBJECT
public:
    using Tier = AIProvidersModel::Tier;

    // The widgets of one tier's section.
    struct TierRows
    {
        QWidget *section = nullptr;
        AIModelPicker *picker = nullptr;
        SecretField *key = nullptr;
        QLineEdit *baseURL = nullptr;
        QPushButton *test = nullptr;
        PaneTestResultLabel *result = nullptr;
    };

    explicit AIProvidersPane(AppModel &app, QWidget *parent = nullptr);

    AIProvidersModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    const TierRows &rows(Tier which) const { return m_tiers.at(size_t(which)); }
    QPushButton *saveButton() const;
    QLabel *validationLabel() const { return m_validation; }
    QLabel *statusText() const { return m_statusText; }
    QLabel *spentLabel() const { return m_spent; }
    QPushButton *addTertiaryButton() const { return m_addTertiary; }
    QPushButton *removeTertiaryButton() const { return m_removeTertiary; }
    IntField *cacheLifetime() const { return m_cacheTTL; }

private:
    QWidget *tierSection(Tier which, const ShownText &priority, QWidget *extra);
    void refresh();

    AIProvidersModel *m_model;
    QLabel *m_statusIcons[2];
    QLabel *m_statusText;
    QLabel *m_spent;
    std::array<TierRows, 3> m_tiers;
    QPushButton *m_addTertiary;
    QWidget *m_addBox;
    QPushButton *m_removeTertiary;
    IntField *m_cacheTTL = nullptr;
    QLabel *m_validation;
    PaneActions *m_actions = nullptr;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
