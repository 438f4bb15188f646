/*
 * Lays out a busy indicator and the given text in one row, centred vertically, with a stretch
 * after them that takes up the spare width.
 */
#include "Settings/System/SysProgressRow.h"

#include "Panes/PaneStyle.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"

#include <QLabel>

namespace Pelorin {

using namespace Layouting;

SysProgressRow::SysProgressRow(const ShownText &text, QWidget *parent)
    : QWidget(parent)
    , m_label(PaneStyle::secondaryLabel(text))
{
    Row { spacing(8), align(new BusyIndicator(14), Qt::AlignVCenter), align(m_label, Qt::AlignVCenter),
        Stretch() }
        .attachTo(this);
}

} // namespace Pelorin

#include "moc_SysProgressRow.cpp"
