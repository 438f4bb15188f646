/*
 * Builds a centred column of icon, title and line, kept in the middle by equal stretches above and
 * below.
 */
#include "Settings/PanePlaceholder.h"

#include "Panes/PaneStyle.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QLabel>

namespace Pelorin {

using namespace Layouting;

// No parent is taken, so the caller has to place the returned widget.
QWidget *panePlaceholder(const QString &symbol, const ShownText &title, const ShownText &line)
{
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 40, Theme::secondaryLabel(), icon->devicePixelRatioF()));
    auto *heading = PaneStyle::plainLabel(title);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = heading->font();
    // Scales from the label's own font, so a 10 point font gives a 13 point title.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    auto *text = PaneStyle::secondaryLabel(line);
    text->setObjectName(QStringLiteral("placeholderLine"));
    return Column { Stretch(), align(icon, Qt::AlignHCenter), align(heading, Qt::AlignHCenter),
        align(text, Qt::AlignHCenter), Stretch() }
        .emerge();
}

} // namespace Pelorin
