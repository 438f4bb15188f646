#pragma once
// Stand-ins for views other work owns, kept in this one place until their owners land: the agent
// panel, the brand mark and avatar, and one placeholder per page view.
#include <QWidget>

namespace Pelorin {

class AppModel;

namespace StandIns {

// A page that has not landed yet: its title and symbol, centred.
QWidget *placeholderPage(const QString &title, const QString &symbol);
QWidget *agentPanel(AppModel &app);
// The brand mark: a rounded accent square with the initial.
QWidget *brandMark(int size);
// A round avatar with the initials of `name`.
QPixmap avatar(const QString &name, int size, qreal devicePixelRatio);

} // namespace StandIns

} // namespace Pelorin
