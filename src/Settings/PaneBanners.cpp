/*
 * Shows a pane's current error and notice as an orange and a green box, and takes itself out of
 * view when there is neither. PaneState holds both texts; its change signals lead to update(),
 * which rereads them. Dismissing an error clears it in the state rather than hiding the box
 * directly.
 */
#include "Settings/PaneBanners.h"

#include "Settings/PaneState.h"
#include "Settings/PaneStyle.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace Pelorin {

using namespace Layouting;

// The state is kept by reference and must outlive the use of this widget.
PaneBanners::PaneBanners(PaneState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_errorBox(new PaneStyle::TintedBox(NamedColor::Orange, 0.12, this))
    , m_errorText(PaneStyle::plainLabel(QString(), m_errorBox))
    , m_dismiss(new QToolButton(m_errorBox))
    , m_noticeBox(new PaneStyle::TintedBox(NamedColor::Green, 0.10, this))
    , m_noticeText(PaneStyle::plainLabel(QString(), m_noticeBox))
{
    m_errorText->setObjectName(QStringLiteral("paneError"));
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An error longer than four lines is cut off in height, though its text stays selectable.
    PaneStyle::limitLines(m_errorText, 4);
    m_dismiss->setIcon(Icons::get(QStringLiteral("xmark")));
    m_dismiss->setToolTip(tr("Dismiss"));
    makePlainPointerButton(m_dismiss);
    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_state.setError(std::nullopt); });
    Row { spacing(8), margins(10),
        PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange),
        Item(m_errorText), Stretch(), m_dismiss }
        .attachTo(m_errorBox);
    // Expanding lets the text claim the row's spare width before it wraps.
    m_errorText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_noticeText->setObjectName(QStringLiteral("paneNotice"));
    m_noticeText->setWordWrap(true);
    QPalette green = m_noticeText->palette();
    green.setColor(QPalette::WindowText, Theme::color(NamedColor::Green));
    m_noticeText->setPalette(green);
    Row { spacing(8), margins(10),
        PaneStyle::symbolLabel(QStringLiteral("checkmark.circle.fill"), NamedColor::Green),
        Item(m_noticeText), Stretch() }
        .attachTo(m_noticeBox);
    m_noticeText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    Column { spacing(6), m_errorBox, m_noticeBox }.attachTo(this);
    connect(&state, &PaneState::errorChanged, this, &PaneBanners::update);
    connect(&state, &PaneState::noticeChanged, this, &PaneBanners::update);
    // The signals report later changes only, so a message already in the state needs this first
    // call.
    update();
}

// Hides QWidget::update(): calling update() on this class rereads the state instead of scheduling
// a repaint.
void PaneBanners::update()
{
    const auto &error = m_state.error();
    const auto &notice = m_state.notice();
    m_errorText->setText(error.value_or(QString()));
    m_errorBox->setVisible(error.has_value());
    m_noticeText->setText(notice.value_or(QString()));
    m_noticeBox->setVisible(notice.has_value());
    // Presence counts, not content: an empty string that is set still shows its box.
    const bool any = error || notice;
    // The 12 pixel top gap exists only together with a banner.
    layout()->setContentsMargins(20, any ? 12 : 0, 20, 0);
    setVisible(any);
}

} // namespace Pelorin
