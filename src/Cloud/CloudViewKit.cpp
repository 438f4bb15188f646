/*
 * Shared building blocks for the cloud pages: a store's failure text, centred empty and loading
 * states, tinted labels, the range picker and the guard on unsaved form text. They are free
 * functions that keep no state of their own. What has to stay current after the call does so
 * through connections or callbacks, and these are tied to the label, the load or guarded pointers,
 * so they do not reach a deleted object.
 */
#include "Cloud/CloudViewKit.h"

#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudPageLoad.h"
#include "PelorinKit/LoadableStore.h"
#include "Shared/OutsideText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace Pelorin {

std::optional<ShownText> storeFailure(const LoadableStore &store)
{
    // No error gives nullopt, even if parts are unread; an error with no unread parts is returned
    // unchanged.
    if (!store.error() || store.unreadParts().isEmpty())
        return store.error();
    // Our names of the parts, then the failure on its own line.
    return OutsideText::lines({ ShownText::ours(StaleFigures::unread(store.unreadParts())), *store.error() });
}

// `description` is an output: the label is made here with no text, and the caller fills it in.
// `button` may be null. The panel is returned without a parent.
QWidget *emptyStatePanel(
    const QString &symbol, const QString &title, QLabel *&description, QPushButton *button)
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(8);
    column->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 40, Theme::secondaryLabel(), panel->devicePixelRatioF()));
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    description = new QLabel;
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setMaximumWidth(520);
    tintLabel(description, NamedColor::Secondary);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    // Across the panel (up to its maximum width): placed by its alignment, a wrapping label is
    // sized for its own width hint and cuts the lines it then wraps.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // With stretches of 1, 100 and 1 the label takes nearly the whole width until it reaches 520
    // pixels; beyond that the two sides share the rest equally and keep it centred.
    centred->addWidget(description, 100);
    centred->addStretch(1);
    column->addLayout(centred);
    if (button)
        column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return panel;
}

CloudPageStates cloudPageStates(const ShownText &failureTitle, CloudPageLoad &load)
{
    CloudPageStates states { new QStackedWidget, new QWidget,
        new CloudUnavailable(failureTitle, QStringLiteral("exclamationmark.triangle")) };
    auto *spinnerLayout = new QVBoxLayout(states.spinner);
    spinnerLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    // The button can outlive the load, so the load is held by a QPointer and a late click does
    // nothing.
    states.failure->setAction(QStringLiteral("Try Again"), [load = QPointer(&load)] {
        if (load)
            load->refresh();
    });
    states.failure->setObjectName(QStringLiteral("failure"));
    // The first widget added to a QStackedWidget becomes the current one, so a new page begins on
    // the spinner. The caller adds its content to the same stack.
    states.stack->addWidget(states.spinner);
    states.stack->addWidget(states.failure);
    return states;
}

QWidget *unsqueezed(QWidget *widget)
{
    // A vertical policy of Minimum makes the size hint the lower limit: the layout may make the
    // widget taller but not squeeze it. The horizontal policy is kept.
    widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    return widget;
}

QLabel *calloutLabel(const QString &text, bool secondary)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::callout(label->font()));
    if (secondary)
        tintLabel(label, NamedColor::Secondary);
    return label;
}

void tintLabel(QLabel *label, std::optional<NamedColor> color)
{
    const auto apply = [label, color] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color ? Theme::color(*color) : Theme::primaryLabel());
        label->setPalette(palette);
    };
    apply();
    // Drops the connection of an earlier call first. Otherwise a label tinted twice would run both
    // closures at each scheme change. This removes every schemeChanged connection whose receiver
    // is the label, including one made elsewhere.
    QObject::disconnect(&Theme::instance(), &Theme::schemeChanged, label, nullptr);
    QObject::connect(&Theme::instance(), &Theme::schemeChanged, label, apply);
}

SegmentedControl *rangePicker(CloudPageLoad &load, QWidget *parent)
{
    auto *picker = new SegmentedControl(parent);
    picker->setObjectName(QStringLiteral("range"));
    markNotAnEdit(picker); // what is shown, not what is saved
    picker->setAccessibleName(QStringLiteral("Range"));
    const QList<MetricRange> ranges = allCases<MetricRange>();
    QStringList labels;
    for (MetricRange range : ranges)
        labels.append(shortLabel(range));
    picker->setOptions(labels);
    const auto sync = [picker, &load, ranges] {
        const std::optional<MetricRange> chosen = fromWireText<MetricRange>(load.rangeRaw());
        // Range text that matches no known range selects no segment (-1), while the tooltip still
        // names the range that load.range() gives.
        picker->setCurrentIndex(chosen ? int(ranges.indexOf(*chosen)) : -1);
        picker->setToolTip(label(load.range()));
    };
    sync();
    QObject::connect(&load, &CloudPageLoad::rangeChanged, picker, sync);
    // The load is the sender of one connection and the context of the other, so both end with it
    // and the captured reference is not used afterwards.
    QObject::connect(picker, &SegmentedControl::activated, &load,
        [&load, ranges](int index) { load.setRangeRaw(wireText(ranges.value(index))); });
    return picker;
}

void holdFormEdit(QWidget *page, AppModel &app, const QList<QLineEdit *> &fields)
{
    // The two closures below may run after a field is deleted, so each field is held by a QPointer
    // and skipped once it is null.
    QList<QPointer<QLineEdit>> held(fields.begin(), fields.end());
    guardEdit(
        page, app.edits(),
        [held] {
            // One field with text is enough to count as an edit, and spaces count too.
            return std::any_of(held.begin(), held.end(),
                [](const auto &field) { return field && !field->text().isEmpty(); });
        },
        [held] {
            for (const auto &field : held)
                if (field)
                    field->clear();
        });
}

} // namespace Pelorin
