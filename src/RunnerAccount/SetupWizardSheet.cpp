/*
 * Shows the wizard's current step under a fixed header and swaps the step's widget when the model
 * moves on. The model holds all the progress: buttons call into it, its changed signal comes back
 * to update(), and update() decides whether the body has to be built again. The constructor
 * connects that signal, lets the model pick its first step and then draws once itself.
 */
#include "RunnerAccount/SetupWizardSheet.h"

#include "AppModel/AppModel.h"
#include "Charts/DashboardComponents.h"
#include "RunnerAccount/RecoveryKeyPanel.h"
#include "RunnerAccount/SetupAIProviderStep.h"
#include "RunnerAccount/SetupGitHubStep.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RetireView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// One capsule per step: wide for the current one, accent-coloured up to it.
class ProgressDots : public QWidget
{
public:
    explicit ProgressDots(SetupWizardModel &model, QWidget *parent)
        : QWidget(parent)
        , m_model(model)
    {
        setFixedHeight(8);
    }
    // The current capsule is 22 wide and the others 8, with gaps of 6 between them. Four steps
    // need 22 + 3 * 8 + 3 * 6 = 64, three need 22 + 16 + 12 = 50. paintEvent() uses the same
    // numbers, so a change to one belongs in both.
    QSize sizeHint() const override
    {
        const int n = int(m_model.steps().size());
        return { 22 + (n - 1) * 8 + (n - 1) * 6, 8 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        int x = 0;
        // Steps are compared by their enum value, which works because steps() lists them in rising
        // order even when the first is left out. On GitHub (2) without a key, AI provider (1) and
        // GitHub are drawn in the accent colour and Done (3) is faded.
        const int current = int(m_model.step());
        for (const auto step : m_model.steps()) {
            const int width = step == m_model.step() ? 22 : 8;
            QColor color = palette().color(QPalette::Highlight);
            if (int(step) > current) {
                color = palette().color(QPalette::PlaceholderText);
                color.setAlphaF(0.25);
            }
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(x, 0, width, 8), 4, 4);
            x += width + 6;
        }
    }

private:
    SetupWizardModel &m_model;
};

// The label belongs to the parent given, so a row goes away with the step that shows it.
QLabel *checkRow(const SetupWizardModel::ChecklistRow &row, QWidget *parent)
{
    auto *label = new QLabel((row.done ? u"\u2714  "_s : u"\u25CC  "_s) + row.text, parent);
    if (row.done)
        label->setStyleSheet(u"color: #1a8f3a;"_s);
    else
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

SetupWizardSheet::SetupWizardSheet(QWidget *window, SetupWizardModel &model)
    : AccountSheet(window)
    , m_model(model)
{
    setFixedSize(560, 520);
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(14);
    header->addWidget(new BrandMark(40, page));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(u"Set up Pelorin"_s, page);
    title->setFont(pageTitleFont(title->font()));
    m_position = new QLabel(page);
    m_position->setObjectName(u"position"_s);
    m_position->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(title);
    titles->addWidget(m_position);
    header->addLayout(titles);
    header->addStretch();
    m_dots = new ProgressDots(model, page);
    header->addWidget(m_dots);
    column->addLayout(header);
    auto *divider = new QFrame(page);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    m_body = new QVBoxLayout;
    column->addLayout(m_body, 1);
    setContent(page);

    connect(&model, &SetupWizardModel::changed, this, &SetupWizardSheet::update);
    // A first showing emits changed from here and so already reaches update(). A wizard that comes
    // back returns early from appeared() and emits nothing, which is why update() is also called
    // directly below.
    model.appeared();
    update();
}

void SetupWizardSheet::update()
{
    m_position->setText(m_model.positionText());
    m_dots->setAccessibleName(u"Step "_s + QString::number(m_model.position()) + u" of "_s
        + QString::number(m_model.steps().size()));
    // The number of steps goes from three to four when a recovery key is found, and the width of
    // the dots with it, so the layout has to ask for the size again.
    m_dots->updateGeometry();
    // This is QWidget's repaint, not the sheet's own update(), which hides that name inside this
    // class.
    m_dots->update();
    // The done step's checklist follows the account live; other steps keep their widgets.
    if (m_shown == m_model.step() && m_content && m_model.step() != SetupWizardModel::Step::Done)
        return;
    m_shown = m_model.step();
    retireView(m_content); // a step's own button moves the wizard on
    m_content = build(m_model.step());
    m_body->addWidget(m_content);
    m_content->show(); // at once, not on the layout's next turn
}

QWidget *SetupWizardSheet::build(SetupWizardModel::Step step)
{
    // The callback holds the model and not the sheet, so a step can call it without needing this
    // widget; the model has to outlive the step.
    const auto next = [model = &m_model] { model->advance(); };
    switch (step) {
    case SetupWizardModel::Step::RecoveryKey: {
        auto *holder = new QWidget(this);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(24, 24, 24, 24);
        // The panel's model is made in appeared(), so that must have run before this step is
        // built.
        layout->addWidget(new RecoveryKeyPanel(*m_model.recoveryPanel(), next, holder));
        return holder;
    }
    case SetupWizardModel::Step::AIProvider:
        return new SetupAIProviderStep(m_model.aiProvider(), next, this);
    case SetupWizardModel::Step::GitHub:
        return new SetupGitHubStep(m_model.auth(), m_model.app().supervisor(), next, this);
    case SetupWizardModel::Step::Done:
        break;
    }
    return doneStep();
}

// Built afresh on every change while Done is on screen, so nothing the user could lose may be kept
// in these widgets.
QWidget *SetupWizardSheet::doneStep()
{
    auto *done = new QWidget(this);
    auto *column = new QVBoxLayout(done);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch();
    auto *check = new QLabel(u"\u2714"_s, done);
    QFont big = check->font();
    big.setPointSize(42);
    check->setFont(big);
    check->setStyleSheet(u"color: #1a8f3a;"_s);
    column->addWidget(check, 0, Qt::AlignHCenter);
    auto *title = new QLabel(u"You're all set"_s, done);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *list = new QVBoxLayout;
    list->setSpacing(8);
    list->setContentsMargins(0, 4, 0, 0);
    for (const auto &row : m_model.checklist())
        list->addWidget(checkRow(row, done));
    column->addLayout(list);
    // The alignment can be set only once the list is in the column, because the layout looks it up
    // among its own items.
    column->setAlignment(list, Qt::AlignHCenter);
    column->addStretch();
    auto *buttons = new QHBoxLayout;
    auto *permissions = sheetButton(u"Open Permissions"_s, done);
    permissions->setToolTip(u"Accessibility and Screen Recording let automations drive this computer"_s);
    auto *start = new QPushButton(u"Start Using Pelorin"_s, done);
    start->setObjectName(u"start"_s);
    // Return starts the application from here.
    start->setDefault(true);
    buttons->addWidget(permissions);
    buttons->addStretch();
    buttons->addWidget(start);
    column->addLayout(buttons);
    // Both buttons end onboarding; this one also leads on to the settings.
    connect(permissions, &QPushButton::clicked, this, [this] { m_model.openPermissions(); });
    connect(start, &QPushButton::clicked, this, [this] { m_model.finish(); });
    return done;
}

} // namespace Pelorin
