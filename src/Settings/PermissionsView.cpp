#include "Settings/PermissionsView.h"

#include "Settings/PermissionsModel.h"
#include "Settings/SettingsForm.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Green "Granted" with a check, or red "Not granted" with a cross.
void setStatus(QLabel *icon, QLabel *label, bool granted)
{
    const QColor tint = Theme::color(granted ? NamedColor::Green : NamedColor::Red);
    const QString symbol = granted ? u"checkmark.circle.fill"_s : u"xmark.circle.fill"_s;
    icon->setPixmap(Icons::pixmap(symbol, label->fontMetrics().height(), tint, label->devicePixelRatioF()));
    label->setText(granted ? u"Granted"_s : u"Not granted"_s);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, tint);
    label->setPalette(palette);
}

} // namespace

PermissionsView::PermissionsView(std::unique_ptr<PlatformPermissions> platform, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_platform(std::move(platform))
    , m_model(new PermissionsModel(*m_platform, clock, this))
{
    auto *section = new SettingsSection(u"Desktop automation"_s);
    section->addRow(u"Accessibility"_s, u"Lets automations move the mouse, type and read UI elements."_s,
        makeRow(m_accessibility, u"accessibility"_s));
    section->addRow(u"Screen Recording"_s, u"Lets tests and workflows capture and verify what's on screen."_s,
        makeRow(m_screenRecording, u"screenRecording"_s));
    section->setFooter(u"Changes to Screen Recording may require relaunching Pelorin."_s);
    SettingsForm::install(this, { section });
    connect(m_model, &PermissionsModel::changed, this, &PermissionsView::refresh);
    refresh();
}

PermissionsView::~PermissionsView() = default;

QWidget *PermissionsView::makeRow(Row &row, const QString &name)
{
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    row.icon = new QLabel(content);
    row.status = SettingsForm::plainLabel({}, content);
    row.status->setObjectName(name + u"Status"_s);
    layout->addWidget(row.icon);
    layout->addWidget(row.status);
    row.request = new QPushButton(u"Request…"_s, content);
    row.request->setObjectName(name + u"Request"_s);
    auto *open = new QPushButton(u"Open Settings"_s, content);
    open->setObjectName(name + u"OpenSettings"_s);
    layout->addWidget(row.request);
    layout->addWidget(open);
    const auto permission = row.permission;
    connect(row.request, &QPushButton::clicked, this, [this, permission] { m_model->request(permission); });
    connect(open, &QPushButton::clicked, this, [this, permission] { m_model->openSettings(permission); });
    return content;
}

void PermissionsView::refresh()
{
    for (Row *row : { &m_accessibility, &m_screenRecording }) {
        const bool granted = m_model->isGranted(row->permission);
        setStatus(row->icon, row->status, granted);
        row->request->setVisible(!granted);
    }
}

void PermissionsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

void PermissionsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->stop();
}

} // namespace Pelorin
