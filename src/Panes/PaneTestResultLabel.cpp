/*
 * Shows one test outcome at a time in a row of spinner, icon and text. The constructor builds the
 * row once, and setResult() then switches which parts are visible and restyles the same icon and
 * text for each finished result.
 */
#include "Panes/PaneTestResultLabel.h"

#include "Panes/PaneStyle.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QLabel>

namespace Pelorin {

using namespace Layouting;

PaneTestResultLabel::PaneTestResultLabel(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new BusyIndicator(14, this))
    , m_icon(new QLabel(this))
    , m_text(new WrappingLabel(ShownText(), this))
{
    m_icon->setFixedSize(16, 16);
    // The text takes the row's width: beside a stretch a wrapping label keeps only a narrow
    // column of its own ("Connected in 412" over "ms").
    Row { spacing(6), m_spinner, align(m_icon, Qt::AlignTop), Item(m_text) }.attachTo(this);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Starts with no result, which hides the whole widget until a test begins.
    setResult(std::nullopt);
}

void PaneTestResultLabel::setResult(std::optional<PaneTestResult> result)
{
    m_result = std::move(result);
    const bool testing = m_result && m_result->kind == PaneTestResult::Kind::Testing;
    const bool done = m_result && !testing;
    m_spinner->setVisible(testing);
    m_icon->setVisible(done);
    m_text->setVisible(done);
    setVisible(m_result.has_value());
    // Past this point m_result holds Ok or Failed, so the dereferences below are valid; the hidden
    // icon and text keep their previous look.
    if (!done)
        return;
    const bool ok = m_result->kind == PaneTestResult::Kind::Ok;
    const NamedColor tint = ok ? NamedColor::Green : NamedColor::Red;
    m_icon->setPixmap(
        Icons::pixmap(ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.octagon.fill"), 16,
            Theme::color(tint), devicePixelRatioF()));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Theme::color(tint));
    m_text->setPalette(palette);
    m_text->setText(m_result->text);
    // Set on every result because one label serves both kinds: at a line spacing of 16, success
    // gets 2 * 16 + 2 = 34 pixels and failure 50.
    PaneStyle::limitLines(m_text, ok ? 2 : 3);
    m_text->setTextInteractionFlags(ok ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
}

} // namespace Pelorin

#include "moc_PaneTestResultLabel.cpp"
