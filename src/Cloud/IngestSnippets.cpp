/*
 * Shows an ingest key with its code snippets and the buttons that copy an AI prompt, all built
 * from the key and origin given at construction. In the prompt buttons a click on the docs button
 * asks AIPromptModel for the text; the model's copy signal then puts it on the clipboard, and its
 * changed signal makes sync rewrite the button and the error line. The snippets card holds the
 * picked tab, from which snippet() and explanation() derive their text, and setTab swaps both on
 * the page.
 */
#include "Cloud/IngestSnippets.h"

#include "AppModel/AppModel.h"
#include "Charts/DashboardComponents.h"
#include "Cloud/AIPromptModel.h"
#include "Cloud/CloudViewKit.h"
#include "PelorinKit/DeveloperSnippets.h"
#include "Shared/Outside.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StackingRow.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The prompt's button in a column narrower than its label (a page beside the agent and the
// sidebar): the label ends in an ellipsis rather than holding the page wider than the window.
class FittingCopyButton : public CopyButton
{
public:
    FittingCopyButton(QString text, QString label)
        : CopyButton(std::move(text), std::move(label))
    {
        // Preferred, not a button's Minimum: a layout may then give it less than its label.
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }

    QSize minimumSizeHint() const override
    {
        // The height is that of the full label, the width only that of "Copy…" plus what surrounds
        // it. With 30 pixels around the label, 40 for "Copy…" and 180 for the whole label, the
        // minimum is 70 where the size hint is 210. The std::min keeps a label shorter than
        // "Copy…" from getting a minimum above its own size hint.
        QSize least = sizeHint();
        least.setWidth(std::min(
            least.width(), besidesText() + fontMetrics().horizontalAdvance(QStringLiteral("Copy\u2026"))));
        return least;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Only the painted option is shortened. text() stays whole, because besidesText() and the
        // size hints are measured from it. A button 150 wide with 30 around the label leaves 120
        // for the text, and one narrower than its own frame and icon gets 0 rather than a negative
        // width.
        option.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, width() - besidesText()));
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    // The icon, margins and frame around the label.
    int besidesText() const { return sizeHint().width() - fontMetrics().horizontalAdvance(text()); }
};

} // namespace

AIPromptButtons::AIPromptButtons(AppModel &app, const QUrl &origin, const QString &appName,
    const std::optional<QString> &ingestKey, bool prominent, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIPromptModel(origin, appName, ingestKey, Clock::system(), this))
{
    // The prompt is read from the model once, here; sync() does not touch this button.
    auto *copy
        = new FittingCopyButton(m_model->prompt(), QStringLiteral("\u2726 Copy AI integration prompt"));
    // The copy counts as secret when the model has a key. The text with the full docs gets the
    // same flag through copyText below.
    copy->setSecret(m_model->hasKey());
    if (prominent) {
        // Being the default button also means that Enter presses it when the widget sits in a
        // dialog.
        copy->setFlat(false);
        copy->setDefault(true);
    }
    m_prompt = copy;
    m_docs = new QPushButton;
    m_docs->setObjectName(QStringLiteral("docs"));
    m_docs->setToolTip(QStringLiteral(
        "The prompt followed by the full integration guide, for assistants that can't browse"));
    setPointer(m_docs);
    m_link = new QPushButton(QStringLiteral("View API docs \u2197"));
    m_link->setObjectName(QStringLiteral("apiDocs"));
    makePlainPointerButton(m_link);
    m_error = calloutLabel(QString(), false);
    m_error->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    tintLabel(m_error, NamedColor::Red);

    // The buttons go one under the other in a narrow card (beside the agent, at the window's
    // minimum), the prompt's cut with an ellipsis where even that is too narrow, rather than
    // holding the page wider than the window.
    auto *row = new StackingRow(8);
    for (QPushButton *button : { m_prompt, m_docs, m_link })
        row->box()->addWidget(button, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->box()->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(row);
    column->addWidget(m_error);

    // The click only starts the work. The text arrives through the copy signal, which may be
    // later, once the docs have loaded.
    connect(m_docs, &QPushButton::clicked, m_model, [this] { m_model->copyWithDocs(); });
    connect(
        m_link, &QPushButton::clicked, this, [this, app = &app] { app->openInBrowser(m_model->docsURL()); });
    connect(m_model, &AIPromptModel::copy, this,
        [this](const QString &text) { copyText(text, m_model->hasKey()); });
    connect(m_model, &AIPromptModel::changed, this, &AIPromptButtons::sync);
    // No change has been signalled yet, so this call gives the docs button its first label and
    // hides the empty error line.
    sync();
}

void AIPromptButtons::sync()
{
    // The copied state is tested first and so wins over loading for the label and icon.
    if (m_model->copiedDocs()) {
        m_docs->setText(QStringLiteral("Copied"));
        m_docs->setIcon(Icons::get(QStringLiteral("checkmark")));
    } else if (m_model->loadingDocs()) {
        m_docs->setText(QStringLiteral("Loading docs\u2026"));
        m_docs->setIcon(Icons::get(QStringLiteral("arrow.clockwise")));
    } else {
        m_docs->setText(QStringLiteral("Copy prompt + full docs"));
        m_docs->setIcon(Icons::get(QStringLiteral("doc.on.doc")));
    }
    // Disabled during a load, so that a second click cannot ask for the docs again meanwhile.
    m_docs->setEnabled(!m_model->loadingDocs());
    m_error->setText(m_model->docsError().value_or(ShownText()));
    // Hidden rather than just emptied, so that the line takes no room in the column when there is
    // no error.
    m_error->setVisible(m_model->docsError().has_value());
}

namespace {

// The key on one line, shortened in the middle to the width it gets.
class IngestKeyLabel : public QLabel
{
public:
    // The key as the cloud sent it is for Copy; the label lays out and elides only its bounded
    // start, made once.
    explicit IngestKeyLabel(const Outside &text)
        : m_shown(text.row())
    {
        // By default QLabel guesses the format and would render a text that looks like markup. The
        // key has to appear letter by letter.
        setTextFormat(Qt::PlainText);
        setText(m_shown);
    }
    // QLabel's own minimum width would follow the current text, which each elision changes, so a
    // constant stands in for it.
    QSize minimumSizeHint() const override { return { 80, QLabel::minimumSizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // The text is cut from m_shown and not from text(), which may already be elided; otherwise
        // a label that grows again could not get its letters back. The margins are not part of the
        // room: with 8 pixels on each side, a label 200 wide has 184 for the key. Anything under
        // 40 is treated as 40.
        const int room = contentsRect().width();
        setText(fontMetrics().elidedText(m_shown, Qt::ElideMiddle, std::max(room, 40)));
    }

private:
    QString m_shown;
};

const QString websiteExplanation = QStringLiteral(
    "Tracks page views, sessions, unique visitors, Core Web Vitals and JS errors automatically. Add custom "
    "events with pelorin.track(\"signup\").");
const QString serverExplanation = QStringLiteral(
    "Built-ins: requests, errors (counts), latency_ms (distribution), active_users (gauge). Any other name "
    "becomes a custom metric. Up to 1,000 points per request.");

} // namespace

IngestSnippets::IngestSnippets(
    AppModel &app, const Outside &ingestKey, const QString &appName, const QUrl &origin, QWidget *parent)
    : QWidget(parent)
    , m_key(ingestKey.wire())
    , m_origin(origin)
{
    auto *key = new IngestKeyLabel(ingestKey);
    key->setObjectName(QStringLiteral("ingestKey"));
    key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    key->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    key->setContentsMargins(8, 8, 8, 8);
    // With the width ignored, the layout gives the key whatever the copy button leaves, so the
    // text set during a resize does not ask for another width.
    key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A plain label does not paint its Window colour, so the palette set below would have no
    // visible effect without this.
    key->setAutoFillBackground(true);
    QPalette palette = key->palette();
    palette.setColor(QPalette::Window, Theme::withAlpha(Theme::quaternaryFill(), 0.4));
    key->setPalette(palette);
    auto *copyKey = new CopyButton(ingestKey.wire(), QStringLiteral("Copy key"));
    copyKey->setSecret(true);
    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(8);
    keyRow->addWidget(key, 1);
    keyRow->addWidget(copyKey);

    auto *tabs = new SegmentedControl;
    markNotAnEdit(tabs); // which snippet is shown
    tabs->setObjectName(QStringLiteral("snippetTabs"));
    tabs->setOptions({ QStringLiteral("Website (1 line)"), QStringLiteral("Server / any language") });
    // The same tab as the initial m_tab, from which the first snippet and explanation are built
    // below.
    tabs->setCurrentIndex(0);
    tabs->setMaximumWidth(320);
    connect(tabs, &SegmentedControl::activated, this, &IngestSnippets::setTab);

    m_explanation = calloutLabel(QString());
    m_explanation->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    m_buttons = new AIPromptButtons(app, origin, appName, ingestKey.wire(), false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(keyRow);
    column->addWidget(tabs, 0, Qt::AlignLeft);
    m_code = new CodeBlock(snippet());
    column->addWidget(m_code);
    column->addWidget(m_explanation);
    auto *assistant = calloutLabel(QStringLiteral("Let your AI assistant do the integration:"));
    assistant->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    column->addWidget(assistant);
    column->addWidget(m_buttons);
    m_explanation->setText(explanation());
}

void IngestSnippets::setTab(int tab)
{
    // snippet() and explanation() treat every value but 0 as the server tab, so other indexes have
    // to be stopped here. Picking the tab already shown keeps the existing code block.
    if (tab == m_tab || tab < 0 || tab > 1)
        return;
    // Set before the new block is made, because snippet() and explanation() read it.
    m_tab = tab;
    auto *code = new CodeBlock(snippet());
    delete layout()->replaceWidget(m_code, code); // the old block's item is ours to free
    // replaceWidget takes the old block out of the layout but leaves it a child of this card,
    // where it would stay on screen.
    delete m_code;
    m_code = code;
    m_explanation->setText(explanation());
}

// Puts in the key whole, as the cloud sent it, since the snippet has to work when pasted. The
// label at the top shows only a bounded form of it.
QString IngestSnippets::snippet() const
{
    return m_tab == 0 ? DeveloperSnippets::websiteTag(m_origin, m_key)
                      : DeveloperSnippets::curl(m_origin, m_key);
}

QString IngestSnippets::explanation() const
{
    return m_tab == 0 ? websiteExplanation : serverExplanation;
}

} // namespace Pelorin

#include "moc_IngestSnippets.cpp"
