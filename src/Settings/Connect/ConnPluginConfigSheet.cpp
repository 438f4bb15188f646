/*
 * Builds the editing sheet around a shared model and keeps the two in step. Typing goes to the
 * model through setText(), whose changed() comes back to update(), which sets the widgets from the
 * model's state. m_textShown remembers the text both sides agree on, so the user's own edit is not
 * written back into the editor. The first show starts the load, and the model's finished() accepts
 * the dialog.
 */
#include "Settings/Connect/ConnPluginConfigSheet.h"

#include "Panes/PaneStyle.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/StoredTextEdit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>

namespace Pelorin {

using namespace Layouting;

// m_phase and m_schemaPane get their values in the body, not in the initializer list, so update()
// may run only after both are set.
ConnPluginConfigSheet::ConnPluginConfigSheet(AppModel &app, ConnPluginRef ref, QWidget *parent)
    : EditSheet(parent)
    , m_model(std::make_shared<ConnPluginConfigModel>(app, std::move(ref)))
    , m_banner(new ErrorBanner(QStringLiteral("PluginsPane")))
    , m_editor(new QPlainTextEdit)
    , m_schema(new OutsideTextLabel)
    , m_caption(PaneStyle::captionLabel(ShownText()))
    , m_message(new QLabel)
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_save(new QPushButton(tr("Save")))
{
    ConnPluginConfigModel *model = m_model.get();
    // The name is read back from the model because ref was moved into it.
    setWindowTitle(OutsideText::sentence(tr("Configure %1"), model->ref().name));
    setFixedSize(640, 460);

    auto *title = PaneStyle::plainLabel(OutsideText::sentence(tr("Configure %1"), model->ref().name));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);

    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setFont(PaneStyle::monospaced());
    m_editor->setMinimumWidth(300);
    // Tab leaves the editor instead of inserting a tab character, so the keyboard can reach the
    // buttons.
    m_editor->setTabChangesFocus(true);
    m_schema->setObjectName(QStringLiteral("schema"));
    m_schema->setFont(PaneStyle::monospaced(0.85));
    m_schema->setShownLimits(OutsideText::detailLimit, OutsideText::detailLines);
    m_schema->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_schema->setContentsMargins(8, 8, 8, 8);
    m_schema->setForegroundRole(QPalette::PlaceholderText);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_schema);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(200);
    // A bar that is always there keeps the width for the schema text the same whether or not it
    // overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_schemaPane = scroll;
    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_editor);
    split->addWidget(scroll);
    split->setChildrenCollapsible(false);
    split->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Spare width is shared 3 to 2 between editor and schema.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setWordWrap(true);

    auto *spinner = new BusyIndicator(32);
    auto *loading = Column { Stretch(), Row { Stretch(), spinner, Stretch() }, Stretch() }.emerge();
    auto *failed = Column { m_banner, Stretch() }.emerge();
    auto *loaded = Column { split, m_caption, spacing(6) }.emerge();
    // Item 0 is the splitter: it takes the spare height, and the caption keeps its own.
    static_cast<QBoxLayout *>(loaded->layout())->setStretch(0, 1);
    auto *phaseArea = new QWidget;
    m_phase = new QStackedLayout(phaseArea);
    // The order of these three calls fixes the page numbers update() uses: 0 loading, 1 failed, 2
    // loaded.
    m_phase->addWidget(loading);
    m_phase->addWidget(failed);
    m_phase->addWidget(loaded);

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    sysTinted(m_message, NamedColor::Red);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    // An auto-default button becomes the dialog's default when it has focus, so Cancel would take
    // Enter away from Save.
    m_cancel->setAutoDefault(false);
    Column { title, phaseArea, m_message, Row { Stretch(), m_cancel, m_save }, spacing(10), margins(20) }
        .attachTo(this);

    // The raw pointer adds no ownership; m_model holds the model for as long as the sheet exists.
    m_banner->setRetry([model] { model->startLoad(); });
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_editor->isReadOnly()) // a configuration too long to edit here stays as stored
            return;
        // Must be set before setText(), which emits changed() and so runs update() before it
        // returns. With the old value still here, update() would see a difference and reload the
        // editor in the middle of typing.
        m_textShown = storedTextOf(m_editor);
        m_model->setText(m_textShown);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [model] { model->startSave(); });
    connect(model, &ConnPluginConfigModel::changed, this, &ConnPluginConfigSheet::update);
    connect(model, &ConnPluginConfigModel::finished, this, &QDialog::accept);
    // Puts the widgets in the loading state before the model has sent a signal.
    update();
}

void ConnPluginConfigSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A widget can be shown more than once; loading again would replace what the user has typed.
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_model->startLoad();
    }
}

// Hides QWidget::update(), so a plain update() in this class refreshes the widgets from the model
// instead of scheduling a repaint.
void ConnPluginConfigSheet::update()
{
    const ConnPluginConfigModel &model = *m_model;
    switch (model.phase().kind) {
    case LoadState::Kind::Idle:
    case LoadState::Kind::Loading:
        m_phase->setCurrentIndex(0);
        break;
    case LoadState::Kind::Failed:
        m_banner->setMessage(model.phase().message);
        m_phase->setCurrentIndex(1);
        break;
    case LoadState::Kind::Loaded:
        m_phase->setCurrentIndex(2);
        break;
    }
    // Differs only when the model's text changed by another way than typing, such as a finished
    // load. The editor's signals are blocked so that filling it does not come back through
    // textChanged as a user's edit.
    if (model.text() != m_textShown) {
        const QSignalBlocker block(m_editor);
        m_textShown = model.text();
        setStoredText(m_editor, Outside(m_textShown));
    }
    // The schema is null before the first load and when the plugin gives none; the pane then
    // disappears and the editor gets the full width.
    const bool hasSchema = !model.schema().isNull();
    m_schemaPane->setVisible(hasSchema);
    // The plugin's schema, bounded; Copy gives it whole.
    m_schema->setOutsideText(hasSchema ? Outside(ConnPluginConfig::display(model.schema())) : Outside());
    m_caption->setText(hasSchema
            ? tr("Schema on the right. Values are stored in ~/.pelorin/plugin-configs.json; "
                 "restart the runner if the plugin reads them at startup.")
            : tr("This plugin doesn't publish a config schema."));
    const auto message = model.message();
    m_message->setText(message.value_or(ShownText()));
    m_message->setVisible(message.has_value());
    // Save stays off while loading, after a failed load, during a save and while the text has a
    // problem.
    m_save->setEnabled(model.canSave());
    m_save->setText(model.busy() ? tr("Saving…") : tr("Save"));
}

} // namespace Pelorin

#include "moc_ConnPluginConfigSheet.cpp"
