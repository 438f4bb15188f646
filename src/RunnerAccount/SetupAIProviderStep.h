#pragma once
// The wizard's AI provider step: provider, model, key or Ollama address, a connection test, and
// saving the runner's AI configuration. The typed values live in the step's model.
#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class PaneTestResultLabel;
class SetupAIProviderModel;

class SetupAIProviderStep : public QWidget
{
    Q_OBJECT
public:
    SetupAIProviderStep(SetupAIProviderModel &model, std::function<void()> next, QWidget *parent = nullptr);
    ~SetupAIProviderStep() override;

private:
    void update();

    SetupAIProviderModel &m_model;
    QPointer<SetupAIProviderModel> m_alive; // a finished wizard drops the model before its sheet
    QComboBox *m_provider = nullptr;
    QComboBox *m_modelName = nullptr;
    QLabel *m_keyLabel = nullptr;
    QLineEdit *m_key = nullptr;
    QLabel *m_urlLabel = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_error = nullptr;
    PaneTestResultLabel *m_result = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace Pelorin
