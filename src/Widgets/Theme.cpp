#include "Widgets/Theme.h"

#include "Shared/OutsideText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <optional>

namespace Pelorin {

namespace {

struct Scheme
{
    QColor window, base, alternateBase, text, secondary, tertiary, quaternaryFill, separator, card, sidebar;
    QColor accent, green, red, orange, yellow, blue;
};

const Scheme &light()
{
    static const Scheme s {
        QColor(0xf5, 0xf5, 0xf7),
        QColor(0xff, 0xff, 0xff),
        QColor(0xf4, 0xf5, 0xf5),
        QColor(0x1d, 0x1d, 0x1f),
        QColor(0x6e, 0x6e, 0x73),
        QColor(0x9a, 0x9a, 0x9f),
        QColor(0, 0, 0, 0x14),
        QColor(0, 0, 0, 0x26),
        QColor(0xff, 0xff, 0xff),
        QColor(0xeb, 0xeb, 0xee),
        QColor(0x00, 0x7a, 0xff),
        QColor(0x28, 0xa7, 0x45),
        QColor(0xff, 0x3b, 0x30),
        QColor(0xff, 0x95, 0x00),
        QColor(0xe6, 0xb8, 0x00),
        QColor(0x00, 0x7a, 0xff),
    };
    return s;
}

const Scheme &dark()
{
    static const Scheme s {
        QColor(0x1e, 0x1e, 0x20),
        QColor(0x28, 0x28, 0x2b),
        QColor(0x2e, 0x2e, 0x31),
        QColor(0xf2, 0xf2, 0xf7),
        QColor(0x98, 0x98, 0x9f),
        QColor(0x6c, 0x6c, 0x72),
        QColor(0xff, 0xff, 0xff, 0x1a),
        QColor(0xff, 0xff, 0xff, 0x26),
        QColor(0x2a, 0x2a, 0x2d),
        QColor(0x26, 0x26, 0x29),
        QColor(0x0a, 0x84, 0xff),
        QColor(0x32, 0xd7, 0x4b),
        QColor(0xff, 0x45, 0x3a),
        QColor(0xff, 0x9f, 0x0a),
        QColor(0xff, 0xd6, 0x0a),
        QColor(0x0a, 0x84, 0xff),
    };
    return s;
}

bool g_dark = false;
bool g_platformRecorded = false;
bool g_platformDark = false;

const Scheme &current()
{
    return g_dark ? dark() : light();
}

QPalette paletteOf(const Scheme &s)
{
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.alternateBase);
    p.setColor(QPalette::ToolTipBase, s.base);
    p.setColor(QPalette::ToolTipText, s.text);
    p.setColor(QPalette::PlaceholderText, s.tertiary);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::Button, s.card);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, s.accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, s.accent);
    p.setColor(QPalette::LinkVisited, s.accent);
    p.setColor(QPalette::Light, s.card.lighter(120));
    p.setColor(QPalette::Midlight, s.card);
    p.setColor(QPalette::Mid, s.secondary);
    p.setColor(QPalette::Dark, s.tertiary);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 0x60));
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, s.tertiary);
    p.setColor(QPalette::Disabled, QPalette::Highlight, s.secondary);
    return p;
}

// A standard icon read from the style when first drawn. The menu bar asks for its overflow
// button's icon when it is made; reading that image file makes Qt load every image format plugin
// to find its reader, which the first paint would wait for, while the button rarely shows.
class ThemeDeferredIconEngine : public QIconEngine
{
public:
    ThemeDeferredIconEngine(QStyle *style, QStyle::StandardPixmap pixmap)
        : m_style(style)
        , m_pixmap(pixmap)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine *clone() const override { return new ThemeDeferredIconEngine(m_style, m_pixmap); }

private:
    const QIcon &icon()
    {
        if (!m_icon && m_style)
            m_icon = m_style->standardIcon(m_pixmap);
        return m_icon ? *m_icon : m_none;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_pixmap;
    std::optional<QIcon> m_icon;
    QIcon m_none;
};

// One palette for each look the controls are drawn in. Fusion keeps what it draws of a control
// (a button's bevel, a combo box, a scroll bar) in Qt's pixmap cache under the palette's identity,
// and a palette a widget sets for itself (or a style sheet sets for it) is a new one each time the
// widget is made: every visit to a page left entries for its controls in the cache, up to its
// limit, though they looked the same. Equal palettes are drawn under the first one seen instead;
// the few dozen looks drawn last are kept.
QPalette sharedPalette(const QPalette &palette)
{
    static QList<QPalette> seen; // the latest drawn first
    auto found = std::ranges::find_if(seen, [&](const QPalette &p) { return p.isCopyOf(palette); });
    if (found == seen.end())
        found = std::ranges::find(seen, palette);
    if (found == seen.end()) {
        seen.prepend(palette);
        if (seen.size() > 64)
            seen.removeLast();
    } else if (found != seen.begin()) {
        seen.move(found - seen.begin(), 0);
    }
    // Equal palettes may be drawn in different states: the colour group is the caller's.
    QPalette shared = seen.first();
    shared.setCurrentColorGroup(palette.currentColorGroup());
    return shared;
}

// `draw` with `option`, or with a copy of it under the shared palette when its type is one Fusion
// draws from the cache; a type not named here is drawn as it is.
template<typename Draw> void drawShared(const QStyleOption *option, Draw draw)
{
    const QPalette shared = sharedPalette(option->palette);
    if (shared.isCopyOf(option->palette))
        return draw(option);
    const auto as = [&]<typename T>(T *) {
        const auto *typed = qstyleoption_cast<const T *>(option);
        if (!typed || typed->type != T::Type)
            return false;
        T copy(*typed);
        copy.palette = shared;
        draw(&copy);
        return true;
    };
    if (as((QStyleOptionButton *)nullptr) || as((QStyleOptionToolButton *)nullptr)
        || as((QStyleOptionComboBox *)nullptr) || as((QStyleOptionSpinBox *)nullptr)
        || as((QStyleOptionSlider *)nullptr) || as((QStyleOptionProgressBar *)nullptr)
        || as((QStyleOptionTab *)nullptr) || as((QStyleOptionFrame *)nullptr)
        || as((QStyleOptionHeader *)nullptr) || as((QStyleOptionMenuItem *)nullptr)
        || as((QStyleOptionGroupBox *)nullptr) || as((QStyleOptionFocusRect *)nullptr)
        || as((QStyleOptionTabWidgetFrame *)nullptr) || as((QStyleOption *)nullptr))
        return;
    draw(option);
}

// A cell's text as a list or table draws and measures it: its beginning (OutsideText::shownPart).
// Every row's size hint laid out a whole log or certificate chain pasted into one cell.
const QStyleOption *boundedCell(const QStyleOption *option, std::optional<QStyleOptionViewItem> &copy)
{
    const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
    if (!item || item->text.size() <= OutsideText::shownLimit)
        return option;
    copy.emplace(*item);
    copy->text = OutsideText::shownPart(item->text);
    return &*copy;
}

// A picker's chosen name as it draws it: its beginning. Eliding a whole log shaped all of it.
const QStyleOption *boundedComboLabel(const QStyleOption *option, std::optional<QStyleOptionComboBox> &copy)
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo || combo->currentText.size() <= OutsideText::shownLimit)
        return option;
    copy.emplace(*combo);
    copy->currentText = OutsideText::shownPart(combo->currentText);
    return &*copy;
}

// Fusion, with check box and radio frames that show on a dark card: Fusion draws them one step
// darker than the window and filled with the base colour, which a dark card hides. Controls are
// drawn under shared palettes (sharedPalette), and the texts of cells and pickers bounded
// (boundedCell, boundedComboLabel).
class PelorinStyle : public QProxyStyle
{
public:
    PelorinStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    { }

    QIcon standardIcon(
        StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const override
    {
        if (pixmap == SP_ToolBarHorizontalExtensionButton || pixmap == SP_ToolBarVerticalExtensionButton)
            return QIcon(new ThemeDeferredIconEngine(baseStyle(), pixmap));
        return QProxyStyle::standardIcon(pixmap, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (g_dark && button && (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton)) {
            QStyleOptionButton visible(*button);
            // The frame is the window colour darkened by 140 %: this gives the tertiary text colour.
            visible.palette.setColor(QPalette::Window, dark().secondary);
            visible.palette.setColor(QPalette::Base, dark().card.lighter(125));
            visible.palette = sharedPalette(visible.palette);
            QProxyStyle::drawPrimitive(element, &visible, painter, widget);
            return;
        }
        drawShared(option, [&](const QStyleOption *shared) {
            QProxyStyle::drawPrimitive(element, shared, painter, widget);
        });
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        std::optional<QStyleOptionViewItem> cell;
        std::optional<QStyleOptionComboBox> combo;
        if (element == CE_ItemViewItem)
            option = boundedCell(option, cell);
        else if (element == CE_ComboBoxLabel)
            option = boundedComboLabel(option, combo);
        drawShared(option,
            [&](const QStyleOption *shared) { QProxyStyle::drawControl(element, shared, painter, widget); });
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget) const override
    {
        std::optional<QStyleOptionViewItem> cell;
        if (type == CT_ItemViewItem)
            option = boundedCell(option, cell);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget) const override
    {
        drawShared(option, [&](const QStyleOption *shared) {
            QProxyStyle::drawComplexControl(
                control, static_cast<const QStyleOptionComplex *>(shared), painter, widget);
        });
    }
};

// Qt copies the whole palette into a widget when it polishes the widget's style sheet, so the
// widget and its children keep the colours of the scheme in effect then. Clearing a sheet gives
// back the palette from before it; setting it again takes the new scheme's.
void repolishStyleSheets()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        const QString sheet = widget->styleSheet();
        if (sheet.isEmpty())
            continue;
        widget->setStyleSheet(QString());
        widget->setStyleSheet(sheet);
    }
}

} // namespace

Theme &Theme::instance()
{
    static Theme theme;
    return theme;
}

void Theme::apply(bool dark)
{
    if (!g_platformRecorded) {
        g_platformRecorded = true;
        g_platformDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }
    const bool changed = dark != g_dark;
    g_dark = dark;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (!dynamic_cast<PelorinStyle *>(app->style()))
            app->setStyle(new PelorinStyle);
        app->setPalette(paletteOf(current()));
        if (changed)
            repolishStyleSheets();
    }
    if (changed)
        Q_EMIT instance().schemeChanged(dark);
}

bool Theme::isDark()
{
    return g_dark;
}

bool Theme::platformPrefersDark()
{
    if (!g_platformRecorded)
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return g_platformDark;
}

QColor Theme::color(NamedColor name)
{
    const Scheme &s = current();
    switch (name) {
    case NamedColor::Accent:
        return s.accent;
    case NamedColor::Green:
        return s.green;
    case NamedColor::Red:
        return s.red;
    case NamedColor::Orange:
        return s.orange;
    case NamedColor::Yellow:
        return s.yellow;
    case NamedColor::Blue:
        return s.blue;
    case NamedColor::Secondary:
        return s.secondary;
    case NamedColor::Purple:
        return isDark() ? QColor(0xBF, 0x5A, 0xF2) : QColor(0xAF, 0x52, 0xDE);
    case NamedColor::Mint:
        return isDark() ? QColor(0x63, 0xE6, 0xE2) : QColor(0x00, 0xA8, 0xA0);
    case NamedColor::Teal:
        return isDark() ? QColor(0x40, 0xC8, 0xE0) : QColor(0x30, 0xB0, 0xC7);
    }
    return s.accent;
}

QColor Theme::primaryLabel()
{
    return current().text;
}
QColor Theme::secondaryLabel()
{
    return current().secondary;
}
QColor Theme::tertiaryLabel()
{
    return current().tertiary;
}
QColor Theme::quaternaryFill()
{
    return current().quaternaryFill;
}
QColor Theme::separator()
{
    return current().separator;
}
QColor Theme::windowBackground()
{
    return current().window;
}
QColor Theme::secondaryBackground()
{
    return current().card;
}
QColor Theme::sidebarBackground()
{
    return current().sidebar;
}

QColor Theme::withAlpha(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QFont Theme::callout(const QFont &body, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : body;
    font.setPointSizeF(body.pointSizeF() * 12 / 13);
    return font;
}

} // namespace Pelorin

#include "moc_Theme.cpp"
