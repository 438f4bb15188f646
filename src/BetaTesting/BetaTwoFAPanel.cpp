#include "BetaTesting/BetaTwoFAPanel.h"

#include "BetaTesting/BetaRunDetailModel.h"
#include "Shared/Clock.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Shared/TextTrim.h"
#include "Widgets/ArtifactImage.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

BetaTwoFAPanel::BetaTwoFAPanel(
    BetaRunDetailModel &model, Clock &clock, RunnerSupervisor &supervisor, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("twoFAPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    // Without a screenshot the image hides and takes no room.
    m_screenshot = new ArtifactImage(supervisor, std::nullopt, 90);
    m_screenshot->setObjectName(QStringLiteral("twoFAScreenshot"));
    m_screenshot->setFixedWidth(140);
    row->addWidget(m_screenshot, 0, Qt::AlignTop);
    m_icon = new QLabel;
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    // The webapp names the code: a long or unbroken name wraps within the panel, our words after it.
    m_ask = new OutsideTextLabel;
    m_ask->setSelectable(false);
    QFont askFont = m_ask->font();
    askFont.setWeight(QFont::Medium);
    m_ask->setFont(askFont);
    m_ask->setObjectName(QStringLiteral("ask"));
    m_countdown = textLabel(ShownText(), 0.85, QFont::Normal);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    m_countdown->setTextFormat(Qt::PlainText);
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setPlaceholderText(tr("Code"));
    m_code->setFixedWidth(140);
    m_code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_submit = new QPushButton(tr("Submit"));
    m_submit->setObjectName(QStringLiteral("submit"));
    // Return on the button as in the field; not the whole window's, where the search field and a
    // comment being typed keep their own Return.
    m_submit->setDefault(true);
    connect(m_code, &QLineEdit::textChanged, this, &BetaTwoFAPanel::sync);
    connect(m_code, &QLineEdit::returnPressed, this, &BetaTwoFAPanel::submit);
    connect(m_submit, &QPushButton::clicked, this, &BetaTwoFAPanel::submit);
    auto *entry = new QHBoxLayout;
    entry->addWidget(m_code);
    entry->addWidget(m_submit);
    entry->addStretch(1);
    column->addWidget(m_ask);
    column->addWidget(m_countdown);
    column->addLayout(entry);
    row->addLayout(column, 1);
    connect(&m_model, &BetaRunDetailModel::twoFAChanged, this, &BetaTwoFAPanel::sync);
    sync();
    restyle();
    connect(&Theme::instance(), &Theme::schemeChanged, this, &BetaTwoFAPanel::restyle);
}

void BetaTwoFAPanel::begin()
{
    m_code->clear();
    m_code->setFocus(Qt::OtherFocusReason);
    sync();
}

// The tint and the colours of its texts, for the scheme in effect. A new style sheet also makes
// the panel's children take the scheme's palette again.
void BetaTwoFAPanel::restyle()
{
    const QColor yellow = Theme::color(NamedColor::Yellow);
    setStyleSheet(QStringLiteral("#twoFAPanel { background: rgba(%1, %2, %3, 31); border-radius: 8px; }")
                      .arg(yellow.red())
                      .arg(yellow.green())
                      .arg(yellow.blue()));
    m_icon->setPixmap(
        Icons::get(QStringLiteral("key.fill"), Theme::color(NamedColor::Orange)).pixmap(16, 16));
    QPalette countdown = m_countdown->palette();
    countdown.setColor(QPalette::WindowText, Theme::secondaryLabel());
    m_countdown->setPalette(countdown);
}

void BetaTwoFAPanel::sync()
{
    const std::optional<BetaTwoFAPrompt> &prompt = m_model.twoFA();
    if (!prompt)
        return;
    m_screenshot->setPath(prompt->screenshot);
    // The name's first line, bounded, so the sentence shows whole; the whole name in the tooltip.
    const Outside name(prompt->codeType.row());
    m_ask->setOutsideText(OutsideText::sentence(QStringLiteral("The webapp asked for a %1 code."), name));
    m_ask->setToolTip(name == prompt->codeType ? QString() : prompt->codeType.toolTip());
    const BetaRunDetail::Countdown countdown = BetaRunDetail::countdown(prompt->since, m_clock.now());
    m_countdown->setText(countdown.text);
    QPalette palette = m_countdown->palette();
    palette.setColor(
        QPalette::WindowText, countdown.urgent ? Theme::color(NamedColor::Red) : Theme::secondaryLabel());
    m_countdown->setPalette(palette);
    m_submit->setEnabled(!m_model.isSendingCode() && !trimmedHorizontally(m_code->text()).isEmpty());
}

void BetaTwoFAPanel::submit()
{
    if (!m_submit->isEnabled())
        return;
    QPointer<BetaTwoFAPanel> self(this);
    const auto send = [](QPointer<BetaTwoFAPanel> panel, QPointer<BetaRunDetailModel> model,
                          QString code) -> QCoro::Task<> {
        if (!model)
            co_return;
        const bool sent = co_await model->sendCode(std::move(code));
        if (sent && panel)
            panel->m_code->clear();
    };
    detach(send(self, QPointer(&m_model), m_code->text()));
    sync();
}

} // namespace Pelorin

#include "moc_BetaTwoFAPanel.cpp"
