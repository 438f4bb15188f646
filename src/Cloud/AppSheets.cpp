/*
 * Builds the widgets of the New App and Edit App dialogs and keeps them in step with their models.
 * Field edits are written straight into the model's public members, button clicks call its
 * methods, and its `changed` signal leads back to sync(), which sets texts, enabled states and
 * errors from the model. Writing a member emits nothing, so the name handlers call sync()
 * themselves. The New App dialog swaps its form for a ready page once the model holds a created
 * app and closes on `finished`; the Edit App dialog closes on `saved`.
 */
#include "Cloud/AppSheets.h"

#include "AppModel/AppModel.h"
#include "Cloud/AppSheetModels.h"
#include "Cloud/AppTable.h"
#include "Cloud/CloudViewKit.h"
#include "Cloud/IngestSnippets.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QLabel *sheetTitle(const QString &text)
{
    auto *title = new QLabel(text);
    // Titles can carry an app's name, so markup in one has to show as plain characters and not be
    // rendered.
    title->setTextFormat(Qt::PlainText);
    title->setFont(pageTitleFont(title->font()));
    return title;
}

QComboBox *environmentPicker(AppEnvironment current)
{
    auto *picker = new QComboBox;
    // The enum value travels as item data, so the handlers read currentData() and do not depend on
    // the order of the items.
    for (AppEnvironment environment : allCases<AppEnvironment>())
        picker->addItem(label(environment), int(environment));
    // The caller connects its handler later, so this first choice does not reach the model as an
    // edit.
    picker->setCurrentIndex(picker->findData(int(current)));
    return picker;
}

QLabel *sheetError()
{
    QLabel *error = calloutLabel(QString(), false);
    error->setObjectName(QStringLiteral("error"));
    tintLabel(error, NamedColor::Red);
    error->hide();
    return error;
}

// Hides the label when there is no error, so that an empty line takes no room in the column.
void showError(QLabel *label, const std::optional<ShownText> &error)
{
    label->setText(error.value_or(ShownText()));
    label->setVisible(error.has_value());
}

// Cancel and the sheet's default action at the trailing edge.
QHBoxLayout *sheetButtons(QPushButton *cancel, QPushButton *action)
{
    // Buttons in a QDialog are auto-default: with the focus on Cancel, Enter would press it
    // instead of the sheet's action.
    cancel->setAutoDefault(false);
    action->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(action);
    return buttons;
}

QVBoxLayout *sheetColumn(QWidget *widget)
{
    // Passing the widget installs the layout on it, so the widget must not have a layout yet.
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    return column;
}

// A round colour swatch with a white tick when chosen.
class ColorSwatchButton : public QPushButton
{
public:
    explicit ColorSwatchButton(QColor color)
        : m_color(std::move(color))
    {
        setFixedSize(18, 18);
        // A click toggles the check by itself, even off for the swatch already chosen. The click
        // also reaches pickColor(), whose `changed` makes sync() set every swatch right again.
        setCheckable(true);
        // Tab reaches the swatch but a click does not move the focus to it, so the ring below
        // serves keyboard users.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // One pixel less each way: an ellipse over the full 18 by 18 would lose part of its
        // smoothed edge on the right and bottom.
        painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
        if (isChecked()) {
            QPen pen(Qt::white, 2);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            // These points fit the fixed 18-pixel size and have to change with it.
            painter.drawPolyline(QPolygonF({ { 5, 9.5 }, { 8, 12.5 }, { 13, 6.5 } }));
        }
        if (hasFocus()) {
            painter.setPen(QPen(Theme::accent(), 1));
            // Without this the ring would be filled with the swatch colour and paint over the
            // tick.
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    QColor m_color;
};

} // namespace

// ---- New App ------------------------------------------------------------------------------------

CreateAppSheet::CreateAppSheet(AppModel &app, Done onDone, QWidget *parent)
    : EditSheet(parent)
    , m_app(app)
    , m_model(new CreateAppSheetModel(app, this))
    , m_pages(new QStackedWidget)
{
    setWindowTitle(QStringLiteral("New App"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // Only the form is built now; the ready page needs the response and is added by sync().
    m_pages->addWidget(buildForm());

    // The form asks before it goes; the ready view (the app exists) and a create under way do not.
    setEdited([this] { return m_model->canClose() && !showsReadyView() && fieldsEdited(); });
    connect(m_model, &CreateAppSheetModel::changed, this, &CreateAppSheet::sync);
    connect(m_model, &CreateAppSheetModel::finished, this,
        [this, onDone = std::move(onDone)](const std::optional<CreateAppResponse> &created) {
            // The callback runs before the dialog closes. `created` refers to the model's own
            // member, which lives as long as this sheet, so a callback that needs it later must
            // copy it.
            if (onDone)
                onDone(created);
            done(created ? Accepted : Rejected);
        });
    // Sets the starting state: the name is still empty, so "Create app" begins disabled.
    sync();
}

QWidget *CreateAppSheet::buildForm()
{
    auto *page = new QWidget;
    QVBoxLayout *column = sheetColumn(page);
    column->addWidget(sheetTitle(QStringLiteral("Add an app to monitor")));
    m_name = new QLineEdit;
    m_name->setPlaceholderText(QStringLiteral("Storefront"));
    m_environment = environmentPicker(AppEnvironment::Production);
    m_url = new QLineEdit;
    m_url->setPlaceholderText(QStringLiteral("https://\u2026"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Environment"), m_environment);
    form->addRow(QStringLiteral("URL (optional)"), m_url);
    column->addLayout(form);
    m_error = sheetError();
    column->addWidget(m_error);

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_create = new QPushButton(QStringLiteral("Create app"));
    column->addLayout(sheetButtons(m_cancel, m_create));
    column->addStretch();

    // Only the name decides whether "Create app" is enabled, so it alone needs a sync(); the URL
    // and environment are just stored for request().
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->name = text;
        sync();
    });
    connect(m_url, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->url = text; });
    connect(m_environment, &QComboBox::currentIndexChanged, this,
        [this] { m_model->environment = AppEnvironment(m_environment->currentData().toInt()); });
    connect(m_create, &QPushButton::clicked, m_model, &CreateAppSheetModel::create);
    connect(m_cancel, &QPushButton::clicked, this, &CreateAppSheet::reject);
    return page;
}

QWidget *CreateAppSheet::buildReady()
{
    // Read without a check: call this only when the model holds a created app, as sync() does.
    const CreateAppResponse &created = *m_model->created();
    auto *page = new QWidget;
    // showsReadyView() recognises the page by this name, so the two must change together.
    page->setObjectName(QStringLiteral("ready"));
    QVBoxLayout *column = sheetColumn(page);
    column->addWidget(sheetTitle(OutsideText::sentence(QStringLiteral("%1 is ready"), created.app.name)));
    column->addWidget(calloutLabel(QStringLiteral(
        "Copy the ingest key now \u2014 it won't be shown again. Send metrics from your app:")));
    column->addWidget(
        new IngestSnippets(m_app, created.ingestKey, created.app.name.wire(), m_app.cloud().baseURL()));
    m_sample = new QPushButton(QStringLiteral("Fill with 7 days of sample data"));
    // With auto-default off on both buttons, focus alone makes neither the dialog's default, so
    // Enter does not trigger one before the key is copied.
    m_sample->setAutoDefault(false);
    m_open = new QPushButton(QStringLiteral("Open dashboard"));
    m_open->setAutoDefault(false);
    // The accent palette gives the button the look of a main action without making it the default.
    QPalette prominent = m_open->palette();
    prominent.setColor(QPalette::Button, Theme::accent());
    prominent.setColor(QPalette::ButtonText, Qt::white);
    m_open->setPalette(prominent);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sample);
    buttons->addWidget(m_open);
    column->addLayout(buttons);
    column->addStretch();
    connect(m_sample, &QPushButton::clicked, m_model, &CreateAppSheetModel::fillWithSampleData);
    connect(m_open, &QPushButton::clicked, m_model, &CreateAppSheetModel::close);
    return page;
}

bool CreateAppSheet::showsReadyView() const
{
    // A stack without pages has no current widget, hence the first test.
    return m_pages->currentWidget() && m_pages->currentWidget()->objectName() == u"ready";
}

// Does not close the dialog itself: the model either ignores the call or emits `finished`, and the
// slot connected in the constructor then calls done().
void CreateAppSheet::rejectNow()
{
    // The form's Cancel, Escape and the window's close: refused while the create request runs,
    // so the one-time key cannot be lost.
    m_model->close();
}

void CreateAppSheet::sync()
{
    // `changed` also fires while sample data is generated; the second test keeps the ready page
    // from being built again.
    if (m_model->created() && !showsReadyView()) {
        QWidget *ready = buildReady();
        m_pages->addWidget(ready);
        // Made current before the branch below, which then takes the ready path and finds m_sample
        // set by buildReady().
        m_pages->setCurrentWidget(ready);
        // The width is fixed, so only the height follows the new page.
        adjustSize();
    }
    if (!showsReadyView()) {
        m_create->setText(
            m_model->saving() ? QStringLiteral("Creating\u2026") : QStringLiteral("Create app"));
        m_create->setEnabled(m_model->canCreate());
        // Shows the state only; the refusal itself is in the model's close(), which Escape reaches
        // too.
        m_cancel->setEnabled(m_model->canClose());
        showError(m_error, m_model->error());
    } else {
        m_sample->setText(m_model->seeding() ? QStringLiteral("Generating\u2026")
                                             : QStringLiteral("Fill with 7 days of sample data"));
        // "Open dashboard" stays enabled meanwhile, as the model lets the sheet close during
        // seeding.
        m_sample->setEnabled(!m_model->seeding());
    }
}

// ---- Edit App -----------------------------------------------------------------------------------

EditAppSheet::EditAppSheet(AppModel &app, const MonitoredApp &stored,
    std::function<void(const MonitoredApp &)> onSaved, QWidget *parent)
    : EditSheet(parent)
    , m_model(new EditAppSheetModel(app, stored, Theme::accent(), this))
{
    setWindowTitle(QStringLiteral("Edit App"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(480);
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(sheetTitle(m_model->title()));

    // A stored name or URL too long to edit shows its start read-only, and the model keeps it whole:
    // an edit of a field cut at its limit would send the cut.
    m_name = new QLineEdit;
    setStoredText(m_name, m_model->stored().name);
    m_environment = environmentPicker(m_model->environment);
    m_url = new QLineEdit;
    setStoredText(m_url, m_model->stored().url.value_or(Outside()));
    m_url->setPlaceholderText(QStringLiteral("https://app.example.com (optional)"));
    auto *colors = new QHBoxLayout;
    colors->setSpacing(8);
    // Buttons are appended in the order of swatches(); sync() pairs the two lists by index.
    for (const QString &hex : EditAppSheetModel::swatches()) {
        auto *swatch = new ColorSwatchButton(appColor(hex));
        swatch->setToolTip(hex);
        swatch->setAccessibleName(hex);
        // `hex` is captured by value, because the loop's reference does not last until the click.
        connect(swatch, &QPushButton::clicked, this, [this, hex] { m_model->pickColor(appColor(hex)); });
        m_swatches.append(swatch);
        colors->addWidget(swatch);
    }
    m_well = new QPushButton;
    m_well->setObjectName(QStringLiteral("colorWell"));
    m_well->setAccessibleName(QStringLiteral("Color"));
    m_well->setFixedSize(32, 20);
    setPointer(m_well);
    colors->addWidget(m_well);
    colors->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Environment"), m_environment);
    form->addRow(QStringLiteral("URL"), m_url);
    form->addRow(QStringLiteral("Color"), colors);
    column->addLayout(form);
    m_error = sheetError();
    column->addWidget(m_error);

    // Kept in a local variable as sync() never changes it: Cancel stays enabled during a save.
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    m_save = new QPushButton(QStringLiteral("Save"));
    column->addLayout(sheetButtons(cancel, m_save));

    // Connected only after the fields are filled. Otherwise setStoredText() would write its
    // shortened text into the model, and request() would take that for an edit.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->name = text;
        sync();
    });
    connect(m_url, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->url = text; });
    connect(m_environment, &QComboBox::currentIndexChanged, this,
        [this] { m_model->environment = AppEnvironment(m_environment->currentData().toInt()); });
    connect(m_well, &QPushButton::clicked, this, [this] {
        // open() returns at once, so the dialog deletes itself on closing. colorSelected comes
        // only when a colour is accepted, so cancelling leaves the model alone.
        auto *dialog = new QColorDialog(m_model->color(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        connect(dialog, &QColorDialog::colorSelected, m_model, &EditAppSheetModel::pickColor);
        dialog->open();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, m_model, &EditAppSheetModel::save);
    connect(m_model, &EditAppSheetModel::changed, this, &EditAppSheet::sync);
    connect(m_model, &EditAppSheetModel::saved, this,
        [this, onSaved = std::move(onSaved)](const MonitoredApp &app) {
            // The callback gets the app before accept() starts closing the sheet; the reference is
            // valid only during this signal.
            if (onSaved)
                onSaved(app);
            accept();
        });
    // Ticks the stored colour's swatch and paints the well before the first `changed`.
    sync();
}

void EditAppSheet::sync()
{
    m_save->setText(m_model->saving() ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    m_save->setEnabled(m_model->canSave());
    showError(m_error, m_model->error());
    // The swatch list is in the same lower-case "#rrggbb" form, so plain text comparison works; an
    // entry in capitals would never be ticked. A colour outside the list ticks none and shows only
    // in the well.
    const QString hex = hexString(m_model->color());
    for (qsizetype i = 0; i < m_swatches.size(); ++i)
        m_swatches.at(i)->setChecked(EditAppSheetModel::swatches().at(i) == hex);
    // The text comes from hexString(), so the style sheet gets "#" and six hex digits whatever the
    // stored colour text was.
    m_well->setStyleSheet(
        u"QPushButton { background: " + hex + u"; border: 1px solid palette(mid); border-radius: 4px; }");
}

} // namespace Pelorin

#include "moc_AppSheets.cpp"
