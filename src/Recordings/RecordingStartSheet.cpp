#include "Recordings/RecordingStartSheet.h"

#include "Shared/TaskRunner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A spin box whose text is "1 fps", "2.5 fps".
class RecordingFpsBox : public QDoubleSpinBox
{
public:
    QString textFromValue(double value) const override { return RecordingStartForm::frameRateLabel(value); }
    double valueFromText(const QString &text) const override
    {
        return QLocale().toDouble(QString(text).remove(QStringLiteral(" fps")));
    }
    QValidator::State validate(QString &, int &) const override { return QValidator::Acceptable; }
};

QCheckBox *recordingToggle(const QString &title, bool &value, QWidget *context, std::function<void()> changed)
{
    auto *box = new QCheckBox(title);
    box->setChecked(value);
    QObject::connect(box, &QCheckBox::toggled, context, [&value, changed](bool on) {
        value = on;
        changed();
    });
    return box;
}

} // namespace

RecordingStartSheet::RecordingStartSheet(
    RecordingStartForm::Start start, const QDateTime &now, QWidget *parent)
    : EditSheet(parent)
    , m_form(new RecordingStartForm(std::move(start), now, this))
{
    setWindowTitle(tr("New Recording"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(480);
    RecordingStartForm &form = *m_form;
    const auto changed = [this] { sync(); };

    auto *title = new QLabel(tr("New Recording"));
    title->setFont(pageTitleFont(font()));

    auto *name = new QLineEdit(form.name);
    connect(name, &QLineEdit::textChanged, this, [&form](const QString &text) { form.name = text; });
    auto *mode = new QComboBox;
    mode->addItem(tr("Manual"), QStringLiteral("manual"));
    mode->addItem(tr("Background"), QStringLiteral("background"));
    mode->setToolTip(tr("Background recordings keep running while you use other apps, for longer sessions."));
    connect(mode, &QComboBox::currentIndexChanged, this,
        [&form, mode](int) { form.mode = mode->currentData().toString(); });
    auto *general = new QFormLayout;
    general->addRow(tr("Name"), name);
    general->addRow(tr("Mode"), mode);

    auto *capture = new QGroupBox(tr("Capture"));
    auto *captureLayout = new QVBoxLayout(capture);
    captureLayout->addWidget(recordingToggle(tr("Screen frames"), form.captureScreen, this, changed));
    m_frameRateRow = new QWidget;
    auto *rateLayout = new QHBoxLayout(m_frameRateRow);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    auto *rate = new RecordingFpsBox;
    rate->setRange(RecordingStartForm::minFrameRate, RecordingStartForm::maxFrameRate);
    rate->setSingleStep(RecordingStartForm::frameRateStep);
    rate->setDecimals(1);
    rate->setValue(form.frameRate);
    rate->setObjectName(QStringLiteral("frameRate"));
    connect(rate, &QDoubleSpinBox::valueChanged, this, [&form](double value) { form.frameRate = value; });
    rateLayout->addWidget(new QLabel(tr("Frame rate")));
    rateLayout->addStretch(1);
    rateLayout->addWidget(rate);
    captureLayout->addWidget(m_frameRateRow);
    captureLayout->addWidget(
        recordingToggle(tr("Mouse clicks and movement"), form.captureMouse, this, changed));
    captureLayout->addWidget(recordingToggle(tr("Keyboard"), form.captureKeyboard, this, changed));
    captureLayout->addWidget(
        recordingToggle(tr("Redact typed keys (privacy mode)"), form.privacyMode, this, changed));

    auto *after = new QGroupBox(tr("After recording"));
    auto *afterLayout = new QFormLayout(after);
    afterLayout->addRow(
        recordingToggle(tr("Suggest workflows with AI when stopped"), form.autoAnalyze, this, changed));
    auto *stop = new QComboBox;
    for (const auto &[minutes, label] : RecordingStartForm::stopChoices())
        stop->addItem(label, minutes);
    connect(stop, &QComboBox::currentIndexChanged, this,
        [&form, stop](int) { form.maxMinutes = stop->currentData().toInt(); });
    afterLayout->addRow(tr("Stop automatically"), stop);

    m_error = new QLabel;
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_error->setPalette(red);

    auto *note = textLabel(ShownText::ours(tr("Needs Screen Recording and Accessibility permission.")), 0.85,
        QFont::Normal, Theme::secondaryLabel());
    auto *cancel = new QPushButton(tr("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_startButton = new QPushButton(tr("Start Recording"));
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, [this] { detach(m_form->start()); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(note);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_startButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(title);
    layout->addLayout(general);
    layout->addWidget(capture);
    layout->addWidget(after);
    layout->addWidget(m_error);
    layout->addLayout(buttons);

    connect(m_form, &RecordingStartForm::changed, this, &RecordingStartSheet::sync);
    connect(m_form, &RecordingStartForm::finished, this, [this](bool started) {
        if (started)
            accept();
    });
    sync();
}

void RecordingStartSheet::sync()
{
    m_frameRateRow->setVisible(m_form->captureScreen);
    m_startButton->setEnabled(m_form->canStart());
    m_error->setVisible(m_form->error().has_value());
    m_error->setText(m_form->error().value_or(ShownText()));
}

} // namespace Pelorin

#include "moc_RecordingStartSheet.cpp"
