/*
 * Builds the widgets and table model of the Billing page, none of which fetch or change billing
 * data themselves. Notices, records and tiers are passed in, and clicks go back out through the
 * functions the caller supplied. For the activity table, the model gives display strings under the
 * usual roles and raw values under SortRole, which the sort proxy reads back to order the rows.
 * The banner can be refilled as often as needed, while a tier card is fixed at construction and
 * has to be replaced when its state changes.
 */
#include "Cloud/BillingParts.h"

#include "Charts/DashboardComponents.h"
#include "Cloud/BillingText.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

NoticeBanner::NoticeBanner(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel)
    , m_text(new QLabel)
    , m_refresh(new QPushButton(tr("Refresh")))
    , m_dismiss(new QToolButton)
{
    setObjectName(u"notice"_s);
    // A label guesses the format by default; plain text makes any markup in a notice show as
    // typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_refresh->setAutoDefault(false);
    m_dismiss->setIcon(Icons::get(u"xmark"_s));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setToolTip(tr("Dismiss"));
    setPointer(m_dismiss);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(m_icon);
    // The text takes all spare width, which keeps the two buttons at the right edge.
    row->addWidget(m_text, 1);
    row->addWidget(m_refresh);
    row->addWidget(m_dismiss);
    // The handlers look up the stored function at click time, so set() can swap actions without
    // reconnecting. The test matters because calling an empty std::function throws.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_refreshAction)
            m_refreshAction();
    });
    connect(m_dismiss, &QToolButton::clicked, this, [this] {
        if (m_dismissAction)
            m_dismissAction();
    });
}

// Replaces the whole notice. An empty function hides its button, so a caller leaves out an action
// by passing {}.
void NoticeBanner::set(
    const BillingModel::Notice &notice, std::function<void()> refresh, std::function<void()> dismiss)
{
    // Stored first, since tint() reads m_notice when the icon is rendered below.
    m_notice = notice;
    m_refreshAction = std::move(refresh);
    m_dismissAction = std::move(dismiss);
    m_text->setText(notice.text);
    m_refresh->setVisible(bool(m_refreshAction));
    m_dismiss->setVisible(bool(m_dismissAction));
    using Tone = BillingModel::Notice::Tone;
    // Tones other than Good and Bad fall through to the info symbol, matching the last case in
    // tint().
    const QString symbol = notice.tone == Tone::Good ? u"checkmark.circle.fill"_s
        : notice.tone == Tone::Bad                   ? u"exclamationmark.triangle.fill"_s
                                                     : u"info.circle"_s;
    // Rendered with the colour and pixel ratio of this moment and kept until the next set(); the
    // background asks for its colour at each paint.
    m_icon->setPixmap(Icons::pixmap(symbol, 16, tint(), devicePixelRatioF()));
    setAccessibleName(notice.text);
    // The background depends on the tone, and a new label text repaints only the label, so the
    // frame itself needs a repaint.
    update();
}

QString NoticeBanner::text() const
{
    return m_text->text();
}

QColor NoticeBanner::tint() const
{
    using Tone = BillingModel::Notice::Tone;
    return m_notice.tone == Tone::Good ? Theme::color(NamedColor::Green)
        : m_notice.tone == Tone::Bad   ? Theme::color(NamedColor::Red)
                                       : Theme::secondaryLabel();
}

// Fills the frame with a tenth of the icon's colour. The base paint is not called, so the frame
// draws no border of its own.
void NoticeBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withAlpha(tint(), 0.1));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// The headings must stay in the order of the Column enum. They are translated in NoticeBanner's
// context because this class has no Q_OBJECT and so no context of its own.
TransactionsModel::TransactionsModel(QObject *parent)
    : AccountRecordTable(
        { NoticeBanner::tr("Date"), NoticeBanner::tr("Description"), NoticeBanner::tr("Credits") }, parent)
{ }

// Builds the descriptions while the records can still be read, then moves the records to the base.
// The list is in place by then, so a data() call set off by the base's change finds text for the
// new rows.
void TransactionsModel::setRecords(QList<BillingTransaction> records)
{
    QStringList descriptions;
    descriptions.reserve(records.size());
    // A reason given by the cloud wins; without one the type code is cased, so "credit_purchase"
    // would read "Credit Purchase".
    for (const BillingTransaction &t : records)
        descriptions.append(t.reason ? t.reason->row() : BillingText::words(t.type));
    m_descriptions = std::move(descriptions);
    AccountRecordTable::setRecords(std::move(records));
}

// Answers by column, then by role; a role without a case gets an empty QVariant, which leaves the
// view its default. SortRole returns the date or number itself, as the shown strings would sort by
// their characters, "Apr" ahead of "Mar".
QVariant TransactionsModel::data(const QModelIndex &index, int role) const
{
    const BillingTransaction *record = recordAt(index);
    if (!record)
        return {};
    const BillingTransaction &t = *record;
    switch (index.column()) {
    case Date:
        if (role == Qt::DisplayRole)
            return BillingText::activityDate(t.createdAt);
        if (role == SortRole)
            return t.createdAt;
        break;
    case Description:
        if (role == Qt::DisplayRole)
            return m_descriptions.value(index.row());
        break;
    case Credits:
        if (role == Qt::DisplayRole)
            return BillingText::signedCredits(t.amount);
        if (role == SortRole)
            return t.amount;
        // Zero counts as a credit here, in step with signedCredits(), which gives it a plus sign.
        if (role == Qt::ForegroundRole)
            return t.amount >= 0 ? Theme::color(NamedColor::Green) : Theme::primaryLabel();
        if (role == Qt::FontRole) {
            QFont font = QApplication::font();
            font.setWeight(QFont::Medium);
            return font;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

// Receives source indexes and asks for SortRole directly, so the proxy's own sortRole property has
// no effect. Description has no SortRole value: both sides become 0, neither is less, and the
// stable sort leaves those rows in source order.
bool TransactionsSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = left.data(TransactionsModel::SortRole);
    const QVariant b = right.data(TransactionsModel::SortRole);
    if (left.column() == TransactionsModel::Date)
        return a.toDateTime() < b.toDateTime();
    return a.toDouble() < b.toDouble();
}

// Copies what it shows out of the tier and keeps no reference to it. The action must not be empty,
// as the click handler calls it without a test. A missing popular flag counts as false.
TierCard::TierCard(const BillingTier &tier, const QString &suffix, const QString &cta, State state,
    std::function<void()> action, QWidget *parent)
    : QFrame(parent)
    , m_popular(tier.popular.value_or(false))
    , m_button(new QPushButton)
{
    setObjectName(u"tier-"_s + tier.id.wire());
    setMinimumSize(220, 170);
    setMaximumWidth(340);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    // The cloud's names and descriptions: one line ending in an ellipsis, the description's beginning.
    auto *name = new ElidedLabel(tier.name.row());
    name->setToolTip(tier.name.toolTip());
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    header->addWidget(name);
    header->addStretch(1);
    if (m_popular)
        header->addWidget(new Pill(tr("Popular"), Theme::accent()));
    if (state.current)
        header->addWidget(new Pill(tr("Current"), Theme::color(NamedColor::Green)));
    column->addLayout(header);

    auto *priceRow = new QHBoxLayout;
    priceRow->setSpacing(2);
    auto *price = new QLabel(PLFormat::money(tier.price, tier.currency));
    price->setTextFormat(Qt::PlainText);
    price->setObjectName(u"price"_s);
    QFont priceFont = price->font();
    priceFont.setPointSizeF(priceFont.pointSizeF() * 1.4);
    priceFont.setWeight(QFont::DemiBold);
    price->setFont(priceFont);
    auto *suffixLabel = new QLabel(suffix);
    suffixLabel->setForegroundRole(QPalette::PlaceholderText);
    // Baseline alignment sets the small suffix on the same line as the price, whose font is 1.4
    // times larger.
    priceRow->addWidget(price, 0, Qt::AlignBaseline);
    priceRow->addWidget(suffixLabel, 0, Qt::AlignBaseline);
    priceRow->addStretch(1);
    column->addLayout(priceRow);

    auto *credits = new QLabel(PLFormat::credits(tier.credits) + u" credits"_s);
    credits->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(credits);
    if (tier.description) {
        auto *description = new OutsideTextLabel(*tier.description); // it shows the beginning
        description->setForegroundRole(QPalette::PlaceholderText);
        QFont caption = description->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        description->setFont(caption);
        // Room for three lines, measured in the reduced font and so computed after the scaling.
        description->setMaximumHeight(QFontMetrics(caption).lineSpacing() * 3);
        description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(description);
    }
    column->addSpacing(4);
    // Spare height collects above the button, keeping it at the bottom edge of a stretched card.
    column->addStretch(1);

    m_button->setObjectName(u"tierAction"_s);
    // Current outranks opening: a card with both set reads "Current plan" and stays disabled.
    m_button->setText(state.current ? tr("Current plan") : state.opening ? tr("Opening…") : cta);
    m_button->setEnabled(!state.current && state.enabled);
    m_button->setAutoDefault(false);
    const QColor accent = Theme::accent();
    // The two translucent colours need HexArgb, since the default name() drops the alpha channel.
    m_button->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                            "padding: 5px 12px; } QPushButton:disabled { background: %2; color: %3; }"_s.arg(
                                accent.name(), Theme::withAlpha(accent, 0.35).name(QColor::HexArgb),
                                Theme::withAlpha(Qt::white, 0.8).name(QColor::HexArgb)));
    column->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

void TierCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box shrinks by half the width on each side: 0.5 for a
    // popular card's 1.0 line, 0.25 otherwise. Without this the outer half would be clipped.
    const double width = m_popular ? 1.0 : 0.5;
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setBrush(Theme::windowBackground());
    painter.setPen(QPen(m_popular ? Theme::withAlpha(Theme::accent(), 0.6) : Theme::separator(), width));
    painter.drawRoundedRect(box, 10, 10);
}

} // namespace Pelorin

#include "moc_BillingParts.cpp"
