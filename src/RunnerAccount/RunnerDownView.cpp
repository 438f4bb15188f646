/*
 * Builds its labels and buttons once, then refills them from RunnerGateModel::downContent()
 * whenever the supervisor signals or the one-second timer ticks. update() is the single way from
 * state to screen: it reads the phase, port and last exit afresh, shows or hides the parts, and
 * lets the timer run only while there is a retry time. The view keeps no copy of the supervisor's
 * state.
 */
#include "RunnerAccount/RunnerDownView.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "RunnerAccount/RunnerGateModel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

// The model is held by reference, so it must outlive the view.
RunnerDownView::RunnerDownView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    m_spinner = new QProgressBar(this);
    // With both ends at zero the bar shows that work is going on, without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedWidth(160);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_symbol = new QLabel(u"\u26A1\uFE0E"_s, this); // the disconnected-runner symbol
    QFont symbolFont = m_symbol->font();
    symbolFont.setPointSizeF(symbolFont.pointSizeF() * 2.6);
    m_symbol->setFont(symbolFont);
    m_symbol->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"title"_s);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    m_description = new QLabel(this);
    // A failed phase's own message lands here; as plain text, markup characters in it appear as
    // they are.
    m_description->setTextFormat(Qt::PlainText);
    m_description->setObjectName(u"description"_s);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setForegroundRole(QPalette::PlaceholderText);
    // The fixed width is also the maximum width, which update() reads to measure the wrapped text.
    m_description->setFixedWidth(520);
    layout->addWidget(m_description, 0, Qt::AlignHCenter);
    m_retry = new QLabel(this);
    m_retry->setTextFormat(Qt::PlainText);
    m_retry->setObjectName(u"retry"_s);
    m_retry->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_lastExit = new QLabel(this);
    m_lastExit->setTextFormat(Qt::PlainText);
    m_lastExit->setObjectName(u"lastExit"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(mono.pointSizeF() * 0.85);
    m_lastExit->setFont(mono);
    m_lastExit->setForegroundRole(QPalette::PlaceholderText);
    m_lastExit->setWordWrap(true);
    m_lastExit->setAlignment(Qt::AlignHCenter);
    m_lastExit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lastExit->setFixedWidth(520);
    layout->addWidget(m_lastExit, 0, Qt::AlignHCenter);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_start = new QPushButton(u"Start Runner"_s, this);
    auto *logs = new QPushButton(u"View Logs"_s, this);
    actions->addWidget(m_start);
    actions->addWidget(logs);
    actions->addStretch();
    layout->addSpacing(8);
    layout->addLayout(actions);
    layout->addStretch();

    connect(m_start, &QPushButton::clicked, this, [this] { detach(m_model.supervisor().start()); });
    connect(logs, &QPushButton::clicked, this, [this] { RunnerGateModel::viewLogs(m_model); });
    connect(&model.supervisor(), &RunnerSupervisor::phaseChanged, this, &RunnerDownView::update);
    connect(&model.supervisor(), &RunnerSupervisor::changed, this, &RunnerDownView::update);
    m_countdown = new QTimer(this);
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &RunnerDownView::update);
    // The signals report later changes only, so the first content is filled in here.
    update();
}

// Hides QWidget's repaint slot of the same name: within this class, update() means refilling the
// widgets.
void RunnerDownView::update()
{
    const auto &supervisor = m_model.supervisor();
    const auto content = RunnerGateModel::downContent(
        supervisor.phase(), supervisor.endpoint().port(), supervisor.lastExit());
    m_spinner->setVisible(content.spinner);
    m_symbol->setVisible(!content.spinner);
    m_title->setText(content.title);
    m_description->setText(content.description);
    m_description->setVisible(!content.description.isEmpty());
    // The old text may stay in the label, since it is hidden without a retry time and rewritten
    // with one.
    m_retry->setVisible(bool(content.retryAt));
    if (content.retryAt)
        m_retry->setText(RunnerGateModel::retryText(*content.retryAt, m_model.auth().clock().now()));
    m_lastExit->setVisible(bool(content.lastExit));
    m_lastExit->setText(content.lastExit.value_or(QString()));
    // At most 3 lines. Measured when first shown: the monospaced font loads only once a runner exited.
    if (content.lastExit && m_lastExit->maximumHeight() == QWIDGETSIZE_MAX)
        m_lastExit->setMaximumHeight(m_lastExit->fontMetrics().lineSpacing() * 3 + 2);
    // A centred label keeps one line's height in the column; wrapped texts need theirs. A hidden
    // one takes no room.
    for (QLabel *label : { m_description, m_lastExit }) {
        // isHidden() asks about the label's own flag, so the constructor's call measures too,
        // before anything is on screen. Visibility and text must be set first. With a line spacing
        // of 15 the exit text may grow to 3 * 15 + 2 = 47, so a text that wants 75 gets 47.
        if (!label->isHidden())
            label->setMinimumHeight(
                qBound(0, label->heightForWidth(label->maximumWidth()), label->maximumHeight()));
    }
    m_start->setEnabled(content.startEnabled);
    // Starting a running timer would begin its second again, so frequent supervisor signals could
    // hold back the next tick.
    if (content.retryAt && !m_countdown->isActive())
        m_countdown->start();
    else if (!content.retryAt)
        m_countdown->stop();
}

} // namespace Pelorin

#include "moc_RunnerDownView.cpp"
