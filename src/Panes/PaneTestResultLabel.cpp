#include "Panes/PaneTestResultLabel.h"

#include "Panes/PaneStyle.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QLabel>

#include <algorithm>

namespace Pelorin {

using namespace Layouting;

namespace {

// A wrapping label that asks for its text on one line (up to about 80 characters). QLabel's own
// hint for wrapped text is a quarter of that, so beside a stretch a short result such as
// "Connected as octo-tester" broke into a narrow column although the row had room.
class ResultText : public QLabel
{
public:
    explicit ResultText(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        int line = 0;
        for (const QString &part : text().split(u'\n'))
            line = std::max(line, metrics.horizontalAdvance(part));
        const QMargins margins = contentsMargins();
        const int width = std::min(line, metrics.averageCharWidth() * 80) + margins.left() + margins.right();
        return { width, heightForWidth(width) };
    }
};

} // namespace

PaneTestResultLabel::PaneTestResultLabel(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new BusyIndicator(14, this))
    , m_icon(new QLabel(this))
    , m_text(new ResultText(this))
{
    m_icon->setFixedSize(16, 16);
    // The text takes the row's width: beside a stretch a wrapping label keeps only a narrow
    // column of its own ("Connected in 412" over "ms").
    Row { spacing(6), m_spinner, align(m_icon, Qt::AlignTop), Item(m_text) }.attachTo(this);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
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
    PaneStyle::limitLines(m_text, ok ? 2 : 3);
    m_text->setTextInteractionFlags(ok ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
}

} // namespace Pelorin

#include "moc_PaneTestResultLabel.cpp"
