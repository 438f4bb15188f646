/*
 * Shows two desktop permissions, each with a status and buttons to request it or open its
 * settings. The view owns the platform object and lends it to a model that polls it only between
 * the show and hide events. The buttons go through the model, and their outcome comes back by
 * polling: changed() leads to refresh(), which redraws both rows.
 */
#include "Settings/PermissionsView.h"

#include "Panes/PaneStyle.h"
#include "Settings/PermissionsModel.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

namespace {

// Green "Granted" with a check, or red "Not granted" with a cross.
void setStatus(QLabel *icon, QLabel *label, bool granted)
{
    const QColor tint = Theme::color(granted ? NamedColor::Green : NamedColor::Red);
    const QString symbol
        = granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill");
    // The icon takes the height of the label's font, so it matches the text beside it.
    icon->setPixmap(Icons::pixmap(symbol, label->fontMetrics().height(), tint, label->devicePixelRatioF()));
    label->setText(granted ? PermissionsView::tr("Granted") : PermissionsView::tr("Not granted"));
    // Edits a copy of the label's palette so that only the text colour changes.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, tint);
    label->setPalette(palette);
}

} // namespace

// The model gets a reference taken from m_platform, so the pointer must not be null and has to be
// initialised before m_model.
PermissionsView::PermissionsView(std::unique_ptr<PlatformPermissions> platform, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_platform(std::move(platform))
    , m_model(new PermissionsModel(*m_platform, clock, this))
{
    // Both rows need their widgets before the layout below, since `controls` places the pointers
    // stored in them.
    makeRow(m_accessibility, QStringLiteral("accessibility"));
    makeRow(m_screenRecording, QStringLiteral("screenRecording"));
    // The status, then the buttons: beside it, or below it where the pane is short of room.
    const auto controls = [](const Row &row) {
        // Each half is emerged into a widget of its own, so the form can move the buttons below
        // the status as one piece.
        return Form {
            margins(0), Layouting::Row { margins(0), row.icon, row.status }.emerge(),
            Layouting::Row { margins(0), row.request, row.openSettings }
        }.emerge();
    };
    // The permission names and what they enable are shown as written, like the desktop names them.
    PaneStyle::attachForm(this,
        Column { Group { ShownText::ours(tr("Desktop automation")),
            Form { PaneStyle::titleAndDetail(ShownText::ours(QStringLiteral("Accessibility")),
                       ShownText::ours(
                           QStringLiteral("Lets automations move the mouse, type and read UI elements."))),
                Stretch(), controls(m_accessibility), br,
                PaneStyle::titleAndDetail(ShownText::ours(QStringLiteral("Screen Recording")),
                    ShownText::ours(
                        QStringLiteral("Lets tests and workflows capture and verify what's on screen."))),
                Stretch(), controls(m_screenRecording), br,
                PaneStyle::captionLabel(ShownText::ours(
                    tr("Changes to Screen Recording may require relaunching Pelorin."))) } } });
    connect(m_model, &PermissionsModel::changed, this, &PermissionsView::refresh);
    // The status colours are fixed into the pixmap and the palette when set, so a change of scheme
    // has to set them again.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &PermissionsView::refresh);
    // Until the first read completes the model's flags are false, so both rows start as "Not
    // granted" with the request button showing.
    refresh();
}

PermissionsView::~PermissionsView() = default;

// Expects row.permission to be set already. `name` is the prefix of the object names:
// "accessibility" gives "accessibilityStatus", "accessibilityRequest" and
// "accessibilityOpenSettings".
void PermissionsView::makeRow(Row &row, const QString &name)
{
    row.icon = new QLabel;
    row.status = PaneStyle::plainLabel(ShownText());
    row.status->setObjectName(name + QStringLiteral("Status"));
    row.request = new QPushButton(tr("Request…"));
    row.request->setObjectName(name + QStringLiteral("Request"));
    row.openSettings = new QPushButton(tr("Open Settings"));
    row.openSettings->setObjectName(name + QStringLiteral("OpenSettings"));
    // Copied so that the click handlers hold the value and not a reference to the row.
    const auto permission = row.permission;
    connect(row.request, &QPushButton::clicked, this, [this, permission] { m_model->request(permission); });
    connect(row.openSettings, &QPushButton::clicked, this,
        [this, permission] { m_model->openSettings(permission); });
}

void PermissionsView::refresh()
{
    for (Row *row : { &m_accessibility, &m_screenRecording }) {
        const bool granted = m_model->isGranted(row->permission);
        setStatus(row->icon, row->status, granted);
        // A granted permission has nothing left to request, while the settings button stays in
        // both states.
        row->request->setVisible(!granted);
    }
}

void PermissionsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starting on every show reads at once, so a permission changed while the pane was hidden
    // appears without waiting out the interval.
    m_model->start();
}

void PermissionsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Ends the polling, but the model keeps its last flags and the rows show those until the next
    // read.
    m_model->stop();
}

} // namespace Pelorin

#include "moc_PermissionsView.cpp"
