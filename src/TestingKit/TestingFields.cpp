/*
 * Builds the caption, the form alignment and the input widgets that testing forms are put together
 * from. The viewport picker and the cron field share one pattern: the host's setter updates the
 * widget silently, while a user's change is stored first and signalled afterwards, so a host may
 * write the value back without a loop. The viewport toggles are derived from the selection and
 * rebuilt when it changes. The webhook view edits nothing; it shows possibly shortened values and
 * copies the whole ones.
 */
#include "TestingKit/TestingFields.h"

#include "Charts/DashboardComponents.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingRules.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace Pelorin {

namespace {

QFont fieldsMono(double scale = 1.0)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(mono.pointSizeF() * scale);
    return mono;
}

// The mobile flag wins over the width. Without it, 1023 still gives the tablet symbol and 1024 the
// desktop one.
QString viewportSymbol(const TestingViewport &viewport)
{
    if (viewport.isMobile)
        return QStringLiteral("iphone");
    return viewport.width < 1024 ? QStringLiteral("ipad") : QStringLiteral("desktopcomputer");
}

} // namespace

// The label is returned without a parent; it gets one from the layout it is added to.
QLabel *testingCaption(const QString &text)
{
    auto *label = new QLabel(text);
    // Plain text keeps angle brackets literal, as in the "Bearer <secret>" caption of the webhook
    // view, instead of having them read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

void testingAlignForms(std::initializer_list<QFormLayout *> forms)
{
    // Two passes, because the widest title is known only after all forms are read: titles 80, 120
    // and 95 wide all end up at least 120. Rows without a title widget, such as spanning ones, are
    // skipped.
    QList<QWidget *> titles;
    for (QFormLayout *form : forms) {
        form->setHorizontalSpacing(12);
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget())
                titles.append(item->widget());
    }
    int width = 0;
    for (QWidget *title : titles)
        width = std::max(width, title->sizeHint().width());
    for (QWidget *title : titles)
        title->setMinimumWidth(width);
}

// ---- variables ----

TestingEnvVarsEditor::TestingEnvVarsEditor(QWidget *parent)
    : EnvVarsEditor(true, QStringLiteral("NAME"), parent)
{
    setTestingMode(
        tr("No variables. Steps can reference them as ${NAME}; pages see them on window.__PELORIN_ENV__."));
}

// ---- viewports ----

TestingViewportPicker::TestingViewportPicker(QWidget *parent)
    : QWidget(parent)
    , m_options(new QVBoxLayout)
    , m_name(new QLineEdit)
    , m_width(new QLineEdit)
    , m_height(new QLineEdit)
    , m_add(new QPushButton(tr("Add")))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_options->setSpacing(6);
    column->addLayout(m_options);

    m_name->setPlaceholderText(tr("Name"));
    m_name->setFixedWidth(110);
    m_width->setPlaceholderText(tr("W"));
    m_width->setFixedWidth(60);
    m_height->setPlaceholderText(tr("H"));
    m_height->setFixedWidth(60);
    auto *times = new QLabel(QStringLiteral("\u00D7"));
    times->setForegroundRole(QPalette::PlaceholderText);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(m_name);
    line->addWidget(m_width);
    line->addWidget(times);
    line->addWidget(m_height);
    line->addWidget(m_add);
    line->addStretch();
    column->addLayout(line);
    column->addWidget(testingCaption(tr("Width 320\u20133840, height 240\u20132160, up to 10 viewports.")));

    setPointer(m_add);
    // textChanged rather than textEdited, so that the clearing in add() updates the button as well
    // as typing does.
    for (QLineEdit *field : { m_name, m_width, m_height })
        connect(field, &QLineEdit::textChanged, this, &TestingViewportPicker::updateAdd);
    connect(m_add, &QPushButton::clicked, this, &TestingViewportPicker::add);
    rebuild();
}

// Doesn't emit selectionChanged. A host that writes back the selection it has just read returns
// early here, which leaves the toggle that is still emitting its signal alive.
void TestingViewportPicker::setSelection(QList<TestingViewport> selection)
{
    if (m_selection == selection)
        return;
    m_selection = std::move(selection);
    rebuild();
}

// Read from the layout, so the list follows the order on screen. The pointers are valid only until
// the next rebuild.
QList<QCheckBox *> TestingViewportPicker::toggles() const
{
    QList<QCheckBox *> list;
    for (int i = 0; i < m_options->count(); ++i) {
        if (auto *box = qobject_cast<QCheckBox *>(m_options->itemAt(i)->widget()))
            list.append(box);
    }
    return list;
}

// The way in for user changes. The new selection is stored before the signal goes out, so a slot
// reading selection() gets the new value; the toggles themselves are replaced only once control is
// back in the event loop.
void TestingViewportPicker::change(QList<TestingViewport> selection)
{
    if (m_selection == selection)
        return;
    m_selection = std::move(selection);
    // After the toggle's own signal has returned: the toggle is rebuilt.
    QMetaObject::invokeMethod(this, &TestingViewportPicker::rebuild, Qt::QueuedConnection);
    // The number of selected viewports counts in the check, so the button can change without
    // waiting for the rebuild.
    updateAdd();
    Q_EMIT selectionChanged();
}

void TestingViewportPicker::rebuild()
{
    // takeAt() hands over the layout item but not its widget, which remains a child of the picker,
    // so both have to be deleted.
    while (QLayoutItem *item = m_options->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TestingViewport &option : TestingViewports::options(m_selection)) {
        auto *box = new QCheckBox(option.label());
        box->setIcon(Icons::get(viewportSymbol(option)));
        // Set before the signal is connected; otherwise restoring the checked state would call
        // change() as if the user had clicked.
        box->setChecked(m_selection.contains(option));
        // The option is copied because the looped list is gone by the time of a click. m_selection
        // is read at the click, so a second click made before the queued rebuild still builds on
        // the first.
        connect(box, &QCheckBox::toggled, this,
            [this, option](bool on) { change(TestingViewports::toggled(m_selection, option, on)); });
        m_options->addWidget(box);
    }
    updateAdd();
}

// Makes the same custom() call as add(), so the button is enabled just when the fields and the
// current count yield a viewport. Duplicates aren't looked for here; add() ignores them.
void TestingViewportPicker::updateAdd()
{
    m_add->setEnabled(
        TestingViewports::custom(m_name->text(), m_width->text(), m_height->text(), m_selection.size())
            .has_value());
}

void TestingViewportPicker::add()
{
    const auto viewport
        = TestingViewports::custom(m_name->text(), m_width->text(), m_height->text(), m_selection.size());
    // On a duplicate the fields keep their text, so it can be corrected.
    if (!viewport || m_selection.contains(*viewport))
        return;
    // Works on a copy, because change() compares its argument with m_selection: appending to the
    // member directly would look like no change, and neither the signal nor the rebuild would
    // follow.
    QList<TestingViewport> selection = m_selection;
    selection.append(*viewport);
    m_name->clear();
    m_width->clear();
    m_height->clear();
    change(std::move(selection));
}

// ---- cron ----

TestingCronField::TestingCronField(QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit)
    , m_presets(new QToolButton)
    , m_description(testingCaption(QString()))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new QLabel(tr("Schedule")));
    m_field->setPlaceholderText(QStringLiteral("0 9 * * 1-5"));
    m_field->setAccessibleName(tr("Cron"));
    m_field->setFont(fieldsMono());
    row->addWidget(m_field, 1);
    m_presets->setText(tr("Presets"));
    m_presets->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_presets);
    for (const TestingCron::Preset &preset : TestingCron::presets()) {
        const QString expression = preset.expression;
        menu->addAction(preset.label + u"  (" + expression + u')', this, [this, expression] {
            // setText() doesn't emit textEdited, so a preset has to emit cronChanged itself, after
            // the field holds the new expression.
            m_field->setText(expression);
            Q_EMIT cronChanged();
        });
    }
    m_presets->setMenu(menu);
    setPointer(m_presets);
    row->addWidget(m_presets);
    column->addLayout(row);
    column->addWidget(m_description);
    // textEdited comes only from the user's editing, which keeps setCron() silent. The description
    // hangs on textChanged instead, so it also follows setCron() and the presets.
    connect(m_field, &QLineEdit::textEdited, this, &TestingCronField::cronChanged);
    connect(m_field, &QLineEdit::textChanged, this, &TestingCronField::describe);
    // No textChanged has fired yet, so the label's first state is set by hand.
    describe();
}

QString TestingCronField::cron() const
{
    return m_field->text();
}

void TestingCronField::setCron(const QString &cron)
{
    // Setting even an equal text would move the cursor to the end and drop the undo history, which
    // would disturb a user typing while the host writes the value back.
    if (m_field->text() != cron)
        m_field->setText(cron);
}

void TestingCronField::describe()
{
    const std::optional<QString> text = TestingCron::describe(m_field->text());
    m_description->setText(text.value_or(QString()));
    // Hidden rather than left blank, so an expression without a description takes up no line.
    m_description->setVisible(text.has_value());
}

// ---- webhook secret ----

TestingWebhookSecretView::TestingWebhookSecretView(const Outside &secret, const Outside &url, QWidget *parent)
    : QFrame(parent)
    , m_copyURL(new QPushButton(tr("Copy")))
    , m_copySecret(new QPushButton(tr("Copy")))
{
    // The style sheet selects by this name, which keeps the background and the rounded corners off
    // the labels and buttons inside.
    setObjectName(QStringLiteral("webhookSecret"));
    const QColor orange = Theme::color(NamedColor::Orange);
    // HexArgb writes the alpha into the colour name; the default format would drop it and give a
    // solid orange.
    setStyleSheet(QStringLiteral("#webhookSecret { background: %1; border-radius: 8px; }")
                      .arg(Theme::withAlpha(orange, 0.08).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto *warning = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(Icons::get(QStringLiteral("exclamationmark.shield.fill"), orange).pixmap(16, 16));
    auto *warningText = new QLabel(tr("Copy the secret now. It won't be shown again."));
    QPalette palette = warningText->palette();
    palette.setColor(QPalette::WindowText, orange);
    warningText->setPalette(palette);
    QFont medium = warningText->font();
    medium.setWeight(QFont::Medium);
    warningText->setFont(medium);
    warning->addWidget(icon);
    warning->addWidget(warningText, 1);
    column->addLayout(warning);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // A secret shows whole up to twice a URL's room (any secret a runner makes), a URL in its room
    // with the whole URL as its tooltip; Copy copies either whole.
    const auto addRow
        = [&](int row, const ShownText &label, const Outside &text, QPushButton *copy, int room, bool tip) {
              grid->addWidget(plainLabel(label), row, 0);
              auto *value = new QLabel;
              value->setTextFormat(Qt::PlainText);
              value->setFont(fieldsMono(0.9));
              // A mouse selection takes the text as shown, ellipsis included; only the button
              // gives the whole value.
              value->setTextInteractionFlags(Qt::TextSelectableByMouse);
              const QString line = text.row();
              const QString shown = value->fontMetrics().elidedText(line, Qt::ElideMiddle, room);
              value->setText(shown);
              // Two shortenings count as cut: the eliding to the room in pixels, and a row() whose
              // length differs from the wire text. The second counts even if the line fits its
              // room.
              const bool cut = shown != line || line.size() != text.wire().size();
              // The secret's row passes false for tip, so it gets no tooltip even when it is cut.
              value->setToolTip(tip && cut ? text.toolTip() : ShownText());
              grid->addWidget(value, row, 1);
              setPointer(copy);
              grid->addWidget(copy, row, 2);
          };
    addRow(0, ShownText::ours(tr("Webhook URL")), url, m_copyURL, 360, true);
    addRow(1, ShownText::ours(tr("Secret")), secret, m_copySecret, 720, false);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addWidget(
        testingCaption(tr("Send it as \u201CAuthorization: Bearer <secret>\u201D. The runner listens on "
                          "this computer, so CI needs a tunnel to reach it.")));

    // Both lambdas hold their own wire text, so the constructor's references needn't outlive it.
    connect(m_copyURL, &QPushButton::clicked, this, [url = url.wire()] { copyText(url); });
    connect(m_copySecret, &QPushButton::clicked, this, [secret = secret.wire()] { copyText(secret, true); });
}

} // namespace Pelorin

#include "moc_TestingFields.cpp"
