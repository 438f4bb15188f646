#pragma once
// The application's look: Fusion with our own light and dark palettes, and the designs' named
// colours resolved against the scheme in effect. Views read colours at paint time, so a scheme
// change repaints them in the new colours. Main thread.
#include "Shared/NamedColor.h"

#include <QColor>
#include <QFont>
#include <QObject>

namespace Pelorin {

class Theme : public QObject
{
    Q_OBJECT
public:
    static Theme &instance();

    // Sets Fusion and the palette of the scheme on the application. The first call also remembers
    // the platform theme's own window colour (see platformPrefersDark).
    static void apply(bool dark);
    static bool isDark();
    // Whether the platform theme's window colour, as it was before our palette, is darker than
    // mid-grey: the guess when the desktop does not say which scheme it prefers.
    static bool platformPrefersDark();

    static QColor color(NamedColor name);
    static QColor accent() { return color(NamedColor::Accent); }
    static QColor primaryLabel();
    static QColor secondaryLabel();
    static QColor tertiaryLabel();
    static QColor quaternaryFill();
    static QColor separator();
    static QColor windowBackground();
    static QColor secondaryBackground(); // cards
    static QColor sidebarBackground();
    static QColor withAlpha(QColor color, double alpha);
    // The callout text style: 12/13 of the body font `body`, or the fixed-pitch font at that size.
    static QFont callout(const QFont &body, bool monospaced = false);

Q_SIGNALS:
    void schemeChanged(bool dark);

private:
    Theme() = default;
};

// `paint(widget)` now and again at each change of scheme, for a widget that reads the theme's
// colours into its palette, style sheet or pixmaps when it is built.
template<typename Widget, typename Paint> Widget *inScheme(Widget *widget, Paint paint)
{
    paint(widget);
    QObject::connect(&Theme::instance(), &Theme::schemeChanged, widget, [widget, paint] { paint(widget); });
    return widget;
}

} // namespace Pelorin
