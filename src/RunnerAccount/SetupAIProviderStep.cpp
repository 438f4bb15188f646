#include "RunnerAccount/SetupAIProviderStep.h"

#include "Panes/PaneTestResultLabel.h"
#include "RunnerAccount/AccountStandIns.h"
#include "RunnerAccount/SetupAIProviderModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

SetupAIProviderStep::SetupAIProviderStep(
    SetupAIProviderModel &model, std::function<void()> next, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_alive(&model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 0);
    auto *section = new QGroupBox(u"Connect an AI provider"_s, this);
    auto *form = new QFormLayout(section);
    m_provider = new QComboBox(section);
    for (const auto &option : SetupProviderOption::all())
        m_provider->addItem(option.label);
    m_modelName = new QComboBox(section);
    m_key = new QLineEdit(section);
    m_key->setEchoMode(QLineEdit::Password);
    m_url = new QLineEdit(section);
    form->addRow(u"Provider"_s, m_provider);
    form->addRow(u"Model"_s, m_modelName);
    form->addRow(u"API key"_s, m_key);
    form->addRow(u"Ollama URL"_s, m_url);
    m_keyLabel = qobject_cast<QLabel *>(form->labelForField(m_key));
    m_urlLabel = qobject_cast<QLabel *>(form->labelForField(m_url));
    column->addWidget(section);
    auto *footer
        = new QLabel(u"Pelorin uses AI to find elements, explain failures and explore apps. The key is "
                     u"stored by the runner on this computer. You can skip this and add one later in "
                     u"Settings \u203A AI Providers."_s,
            this);
    footer->setWordWrap(true);
    footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(footer);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setObjectName(u"error"_s);
    m_error->setStyleSheet(u"color: #c62828;"_s);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    column->addStretch();

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 20, 0, 20);
    bar->setSpacing(10);
    auto *skip = sheetButton(u"Skip for Now"_s, this);
    m_result = new PaneTestResultLabel(this);
    m_result->setObjectName(u"testResult"_s);
    m_test = sheetButton(u"Test"_s, this);
    m_save = new QPushButton(u"Save && Continue"_s, this);
    m_save->setObjectName(u"save"_s);
    m_save->setDefault(true);
    bar->addWidget(skip);
    bar->addWidget(m_result);
    bar->addStretch();
    bar->addWidget(m_test);
    bar->addWidget(m_save);
    column->addLayout(bar);

    connect(skip, &QPushButton::clicked, this, [next] { next(); });
    connect(m_provider, &QComboBox::activated, &m_model, &SetupAIProviderModel::setProviderIndex);
    connect(m_modelName, &QComboBox::textActivated, &m_model, &SetupAIProviderModel::setModelName);
    connect(m_key, &QLineEdit::textEdited, &m_model, &SetupAIProviderModel::setApiKey);
    connect(m_url, &QLineEdit::textEdited, &m_model, &SetupAIProviderModel::setBaseURL);
    connect(m_test, &QPushButton::clicked, this, [this] { detach(m_model.runTest()); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_model.saveEnabled())
            detach(m_model.save());
    });
    connect(&m_model, &SetupAIProviderModel::changed, this, &SetupAIProviderStep::update);
    m_model.appeared();
    update();
}

SetupAIProviderStep::~SetupAIProviderStep()
{
    if (m_alive)
        m_model.disappeared();
}

void SetupAIProviderStep::update()
{
    const bool ollama = m_model.isOllama();
    m_provider->setCurrentIndex(m_model.providerIndex());
    const QStringList models = m_model.provider().models;
    if (m_modelName->count() != models.size() || m_modelName->itemText(0) != models.first()) {
        const QSignalBlocker block(m_modelName);
        m_modelName->clear();
        m_modelName->addItems(models);
    }
    m_modelName->setCurrentText(m_model.modelName());
    if (m_key->text() != m_model.apiKey())
        m_key->setText(m_model.apiKey());
    if (m_url->text() != m_model.baseURL())
        m_url->setText(m_model.baseURL());
    m_key->setPlaceholderText(m_model.keyPrompt());
    m_key->setVisible(!ollama);
    m_keyLabel->setVisible(!ollama);
    m_url->setVisible(ollama);
    m_urlLabel->setVisible(ollama);
    m_error->setVisible(bool(m_model.error()));
    m_error->setText(m_model.error().value_or(ShownText()));
    m_result->setResult(m_model.test());
    m_test->setVisible(!ollama);
    m_test->setEnabled(m_model.testEnabled());
    m_save->setEnabled(m_model.saveEnabled());
}

} // namespace Pelorin

#include "moc_SetupAIProviderStep.cpp"
