/*
 * Builds the widgets of the dashboard's cards from what OverviewModel holds at the time of the
 * call, and keeps no state of its own between calls. The fill functions only append to the box
 * they are given, so a card that is drawn again has to be emptied with clear() first. Clicks go
 * back to the model through openRun(), requestStop(), select() and restartRunner(), and their
 * handlers hold it by reference, so the model must outlive the widgets. fillActiveJobs() also
 * hands back its elapsed-time labels, so that their text can be renewed without building the rows
 * again.
 */
#include "Overview/OverviewCards.h"

#include "AppModel/AppModel.h"
#include "Overview/OverviewModel.h"
#include "Overview/OverviewText.h"
#include "Panes/PaneStyle.h"
#include "PelorinKit/Fmt.h"
#include "Runner/EventStream.h"
#include "Widgets/Badges.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin::OverviewCards {

using namespace PaneStyle;

namespace {

// These limits cut what is drawn, not what the model holds. They are passed to mid(0, n) or
// recentlyTested(), and mid() returns a shorter list whole, so no length check is needed first.
constexpr qsizetype recentRows = 10;
constexpr qsizetype failureRows = 5;
constexpr qsizetype projectRows = 4;
constexpr qsizetype anomalyRows = 8;
constexpr qsizetype feedRows = 8;

// Scales from the point size, so a 10 pt base at 0.92 gives 9.2 pt. The base needs a size in
// points: QFont reports -1 for one set in pixels. The weight is set on every call, so a bold base
// comes out normal unless the caller passes a weight.
QFont cardsScaled(const QFont &base, double factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

// The small minimum width lets a layout squeeze a long name down to 40 pixels, instead of the name
// forcing the card to be as wide as its text.
QLabel *cardsElided(const ShownText &text)
{
    auto *label = new ElidedLabel(text);
    label->setMinimumWidth(40);
    return label;
}

// The margins are zeroed because a layout set on a widget otherwise takes the style's margins,
// which would indent the rows inside a card.
QHBoxLayout *cardsRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Rows go into a card as widgets, not as bare layouts, because clear() deletes only the widget of
// each item it takes. A nested layout has no widget there, and its labels would stay behind.
// setLayout() also makes the new widget the parent of everything in the layout.
QWidget *cardsWrap(QLayout *layout)
{
    auto *widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

// Digits of equal width keep a time from shifting sideways as it counts up. The weight argument is
// left out of cardsScaled(), so the text has normal weight.
QLabel *cardsMonoDigits(const ShownText &text, double scale)
{
    QLabel *label = plainLabel(text);
    label->setFont(cardsScaled(monospaced(1.0), scale));
    return label;
}

// Builds one row and appends its elapsed label to the caller's list, which fillActiveJobs()
// returns. The state of the approval badge, the progress bar and the Stop button is read once
// here, so a later change shows only when the row is built again.
QWidget *activeJobRow(
    OverviewModel &model, const WorkflowRun &run, const QDateTime &now, QList<ElapsedLabel> &elapsed)
{
    auto *row = cardsRow(12);
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(symbolLabel(QStringLiteral("flowchart"), NamedColor::Accent, 16), 0, Qt::AlignVCenter);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto *nameLine = cardsRow(6);
    QLabel *name = cardsElided(run.workflowName.row());
    name->setFont(cardsScaled(name->font(), 1.0, QFont::Medium));
    // The stretch of 1 gives the name all the spare width of its line, and the badge, when there
    // is one, keeps its natural size at the end.
    nameLine->addWidget(name, 1);
    if (model.needsApproval(run.id.wire())) {
        auto *badge = makeTagCapsule(ShownText::ours(QStringLiteral("Needs approval")),
            [] { return Theme::color(NamedColor::Orange); });
        badge->setObjectName(QStringLiteral("needsApproval"));
        // The colour is passed as a function, so the theme is asked when the function is called
        // and not when this row is built.
        badge->setLook({ ShownText::ours(QStringLiteral("Needs approval")),
            QStringLiteral("hand.raised.fill"), [] { return Theme::color(NamedColor::Orange); } });
        nameLine->addWidget(badge);
    }
    middle->addLayout(nameLine);
    // A run for which progress() gives no pair of steps gets no bar at all, rather than an empty
    // one. In the pair, first is the value and second the total: 3 and 8 fill three eighths of the
    // bar.
    if (const auto steps = OverviewText::progress(run)) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("stepProgress"));
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        // QProgressBar holds ints; a runner's step counts are far below that.
        bar->setRange(0, int(std::min<qint64>(steps->second, INT_MAX)));
        bar->setValue(int(std::min<qint64>(steps->first, INT_MAX)));
        middle->addWidget(bar);
    }
    row->addLayout(middle, 1);

    auto *times = new QVBoxLayout;
    times->setSpacing(2);
    QLabel *label = cardsMonoDigits(ShownText::ours(run.progressLabel()), 0.92);
    label->setObjectName(QStringLiteral("progressLabel"));
    QLabel *since = cardsMonoDigits(ShownText::ours(OverviewText::elapsed(run, now)), 0.8);
    since->setObjectName(QStringLiteral("elapsed"));
    since->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel *l : { label, since }) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        times->addWidget(l);
    }
    auto *timeBox = cardsWrap(times);
    // The fixed width keeps the buttons of all rows in one column, however long the label or the
    // time above it is.
    timeBox->setFixedWidth(70);
    row->addWidget(timeBox);
    // The label is kept with its start time so the text can be worked out again later without the
    // run. The start is optional, and a run without one is still listed.
    elapsed.append({ since, run.startedAt });

    auto *open = new QPushButton(QObject::tr("Open"));
    // The handlers take a copy of the id. The run is a reference into the model's list, which is
    // replaced as a whole by the next load, while the button may still be on screen.
    const QString id = run.id.wire();
    QObject::connect(open, &QPushButton::clicked, open, [&model, id] { model.openRun(id); });
    row->addWidget(open);
    auto *stop = new QToolButton;
    stop->setObjectName(QStringLiteral("stopRun"));
    stop->setIcon(Icons::get(QStringLiteral("stop.fill"), Theme::color(NamedColor::Red)));
    stop->setToolTip(QObject::tr("Stop this run"));
    stop->setAccessibleName(QObject::tr("Stop this run"));
    // The id is in stopping() from the click until the reload after the stop request has ended, so
    // a row built in that time starts with the button disabled. The model ignores a second request
    // for the same run as well.
    stop->setEnabled(!model.stopping().contains(run.id.wire()));
    setPointer(stop);
    QObject::connect(stop, &QToolButton::clicked, stop, [&model, id] { model.requestStop(id); });
    row->addWidget(stop);
    auto *widget = cardsWrap(row);
    widget->setObjectName(u"activeJob:" + run.id.wire());
    return widget;
}

// Shown in place of rows when a card has nothing to list. The symbol is aligned to the top, so it
// stays beside the first line when the text wraps.
QWidget *emptyLine(const QString &symbol, const ShownText &text)
{
    auto *row = cardsRow(10);
    row->addWidget(symbolLabel(symbol, NamedColor::Secondary, 16), 0, Qt::AlignTop);
    row->addWidget(new EmptyLine(text), 1);
    return cardsWrap(row);
}

// The returned widget's layout is a QVBoxLayout, and fillRecentRuns() casts it back to that type
// to add its rows. Changing the layout's type here means changing those casts too.
QWidget *projectSection(const ShownText &heading)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    column->addWidget(separatorLine());
    QLabel *title = plainLabel(heading);
    title->setFont(cardsScaled(title->font(), 0.95, QFont::DemiBold));
    column->addWidget(title);
    return cardsWrap(column);
}

// Adds a bare layout, which is fine here because the section is itself a widget, and deleting it
// deletes the labels of its rows.
void addProjectRow(QVBoxLayout *section, const ShownText &name, const ShownText &host, const ShownText &when)
{
    auto *row = cardsRow(6);
    // The name and host take the room the time leaves, ending in an ellipsis short of it.
    row->addWidget(cardsElided(name), 1);
    // App projects pass an empty host, and the name then has all the stretch to itself. With a
    // host, the two share the free width evenly, 1 to 1.
    if (!host.isEmpty()) {
        auto *where = new ElidedLabel(host);
        where->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(where, 1);
    }
    row->addWidget(secondaryLabel(when));
    section->addLayout(row);
}

} // namespace

QPushButton *linkButton(const QString &text, const QString &symbol)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The accent follows the colour scheme, so the look is set again when it changes.
    const auto paint = [button, symbol] {
        if (!symbol.isEmpty())
            button->setIcon(Icons::get(symbol, Theme::accent()));
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 2px; text-align: left; }")
                .arg(Theme::accent().name()));
    };
    // Called once by hand for the first look, then again on each scheme change. The button is the
    // connection's context object, so the connection ends with it and paint never runs on a
    // deleted button.
    paint();
    QObject::connect(&Theme::instance(), &Theme::schemeChanged, button, paint);
    return button;
}

void clear(QVBoxLayout *layout)
{
    // The cards add widgets only, so deleting them deletes every row.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // takeAt() has already removed the item from the layout, so the widget and its item are
        // deleted separately. ElapsedLabel holds its label in a QPointer, which turns null here,
        // so a timer that still has the old list can tell that the label is gone.
        delete item->widget();
        delete item;
    }
}

QList<ElapsedLabel> fillActiveJobs(QVBoxLayout *into, OverviewModel &model, const QDateTime &now)
{
    QList<ElapsedLabel> elapsed;
    const AppModel &app = model.app();
    const qsizetype apps = app.activeAppTestRuns().size();
    const qsizetype betas = app.activeBetaTestRuns().size();
    // The hint appears only when all three kinds of work are absent. Workflow runs come from the
    // model's fetched list, the two test counts straight from AppModel.
    if (model.activeRuns().isEmpty() && apps == 0 && betas == 0) {
        into->addWidget(emptyLine(QStringLiteral("moon.zzz"),
            ShownText::ours(QObject::tr(
                "Nothing is running. Start a workflow, app test or beta test and it shows up here with "
                "live step progress."))));
        return elapsed;
    }
    for (const WorkflowRun &run : model.activeRuns())
        into->addWidget(activeJobRow(model, run, now, elapsed));
    if (apps == 0 && betas == 0)
        return elapsed;
    // The line separates the rows from the footer, so it is left out when only app or beta tests
    // are running and there is nothing above it.
    if (!model.activeRuns().isEmpty()) {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setForegroundRole(QPalette::Mid);
        into->addWidget(line);
    }
    // App and beta tests get no rows of their own, just one link per kind with its count. Two
    // running app tests and no beta test give a single link, which opens the app testing page.
    auto *footer = cardsRow(16);
    if (apps > 0) {
        QPushButton *button = linkButton(
            OverviewText::runningCount(apps, QStringLiteral("app test")), QStringLiteral("checklist"));
        QObject::connect(
            button, &QPushButton::clicked, button, [&model] { model.select(SidebarItem::AppTesting); });
        footer->addWidget(button);
    }
    if (betas > 0) {
        QPushButton *button = linkButton(
            OverviewText::runningCount(betas, QStringLiteral("beta test")), QStringLiteral("ladybug"));
        QObject::connect(
            button, &QPushButton::clicked, button, [&model] { model.select(SidebarItem::BetaTesting); });
        footer->addWidget(button);
    }
    footer->addStretch(1);
    into->addWidget(cardsWrap(footer));
    return elapsed;
}

void fillAnomalies(QVBoxLayout *into, OverviewModel &model)
{
    // With no anomalies the loop adds nothing and the box stays empty; this card has no hint of
    // its own.
    for (const OverviewAnomaly &anomaly : model.anomalies().mid(0, anomalyRows)) {
        const OverviewText::AnomalyRow text = OverviewText::anomalyRow(anomaly);
        auto *row = cardsRow(8);
        row->addWidget(
            symbolLabel(text.below ? QStringLiteral("arrow.down.right") : QStringLiteral("arrow.up.right"),
                text.below ? NamedColor::Red : NamedColor::Green, 14),
            0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        column->setSpacing(1);
        column->addWidget(cardsElided(text.workflowName));
        column->addWidget(captionLabel(text.caption));
        row->addLayout(column, 1);
        into->addWidget(cardsWrap(row));
    }
}

void fillRecentRuns(QVBoxLayout *into, OverviewModel &model, const QDateTime &now)
{
    const QList<WorkflowRun> &runs = model.recentWorkflowRuns();
    if (runs.isEmpty()) {
        // Runs no load has read are none the runner lacks: the banner says why.
        const bool read = model.hasRead(OverviewModel::Part::RecentRuns);
        // Loading is asked first, so an empty list is not called empty while a load is still
        // running. After that, "No workflow runs yet." needs a load that did read the runs;
        // otherwise the text says they couldn't be loaded.
        QLabel *label = new EmptyLine(ShownText::ours(model.loading() ? QObject::tr("Loading…")
                : read                                                ? QObject::tr("No workflow runs yet.")
                       : QObject::tr("Couldn't load the recent runs.")));
        label->setObjectName(QStringLiteral("recentRunsEmpty"));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(80);
        into->addWidget(label);
    } else {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(8);
        // Counts grid rows: the headers are in row 0, the line in row 1 and the first run in row
        // 2, so ten runs end in row 11.
        int r = 0;
        const QStringList headers { QObject::tr("Status"), QObject::tr("Workflow"), QObject::tr("Started"),
            QObject::tr("Duration") };
        for (int c = 0; c < headers.size(); ++c)
            grid->addWidget(captionLabel(ShownText::ours(headers[c])), r, c);
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setForegroundRole(QPalette::Mid);
        grid->addWidget(line, ++r, 0, 1, 4);
        for (const WorkflowRun &run : runs.mid(0, recentRows)) {
            ++r;
            grid->addWidget(makeStatusBadge(run.status), r, 0, Qt::AlignLeft | Qt::AlignVCenter);
            auto *name = new NameButton(run.workflowName.row());
            name->setObjectName(u"recentRun:" + run.id.wire());
            makePlainPointerButton(name);
            // setStyleSheet() replaces the whole sheet, so the rule is added to the one already
            // there. It has to come after makePlainPointerButton(), or that call could undo it.
            name->setStyleSheet(name->styleSheet() + QStringLiteral(" QPushButton { text-align: left; }"));
            const QString id = run.id.wire();
            QObject::connect(name, &QPushButton::clicked, name, [&model, id] { model.openRun(id); });
            grid->addWidget(name, r, 1);
            grid->addWidget(secondaryLabel(ShownText::ours(Fmt::relative(run.startedAt, now))), r, 2);
            QLabel *length = cardsMonoDigits(ShownText::ours(OverviewText::duration(run, now)), 0.92);
            length->setForegroundRole(QPalette::PlaceholderText);
            grid->addWidget(length, r, 3);
        }
        grid->setColumnStretch(1, 1);
        into->addWidget(cardsWrap(grid));
    }
    // The project sections do not depend on the runs above: they are added under the empty text as
    // well, each only if it has a project to show.
    if (!model.appProjects().isEmpty()) {
        QWidget *section = projectSection(ShownText::ours(QObject::tr("App testing — recently tested")));
        auto *box = static_cast<QVBoxLayout *>(section->layout());
        for (const AppTestProject &project : OverviewText::recentlyTested(model.appProjects(), projectRows))
            addProjectRow(
                box, project.name.shown(), {}, ShownText::ours(Fmt::relative(project.lastTestedAt, now)));
        into->addWidget(section);
    }
    if (!model.betaProjects().isEmpty()) {
        QWidget *section = projectSection(ShownText::ours(QObject::tr("Beta testing — recently tested")));
        auto *box = static_cast<QVBoxLayout *>(section->layout());
        for (const OverviewWebapp &project : OverviewText::recentlyTested(model.betaProjects(), projectRows))
            addProjectRow(box, project.name.shown(), project.host().row(),
                ShownText::ours(Fmt::relative(project.lastTestedAt, now)));
        into->addWidget(section);
    }
}

void fillFailures(QVBoxLayout *into, OverviewModel &model, const QDateTime &now)
{
    for (const WorkflowRun &run : model.recentFailures().mid(0, failureRows)) {
        auto *button = new QPushButton;
        button->setObjectName(u"failure:" + run.id.wire());
        makePlainPointerButton(button);
        auto *row = cardsRow(8);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel *symbol = symbolLabel(QStringLiteral("xmark.octagon.fill"), NamedColor::Red, 14);
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(cardsElided(run.workflowName.row()));
        if (run.error) {
            // The text is cut twice: wrapped() bounds what goes into the label, and limitLines()
            // bounds the height to two lines, so a long error can't push the other failures out of
            // the card.
            QLabel *error = captionLabel(run.error->wrapped(OutsideText::shownLimit, 2));
            limitLines(error, 2);
            column->addWidget(error);
        }
        row->addLayout(column, 1);
        QLabel *when = captionLabel(ShownText::ours(Fmt::relative(run.startedAt, now)));
        when->setWordWrap(false);
        row->addWidget(when, 0, Qt::AlignTop);
        // This must come before the search for labels below. Until the layout is set on the
        // button, the labels are not its children and findChildren() would not return them.
        button->setLayout(row);
        // The labels let clicks through, so the whole row is the button.
        for (QLabel *label : button->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button takes its size hint from its own text and icon, not from a layout inside
        // it. Without this minimum, the button, which has no text, would be too low for its rows.
        button->setMinimumHeight(row->sizeHint().height());
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        const QString id = run.id.wire();
        QObject::connect(button, &QPushButton::clicked, button, [&model, id] { model.openRun(id); });
        into->addWidget(button);
    }
}

void fillQuickActions(QVBoxLayout *into, OverviewModel &model)
{
    struct Action
    {
        const char *label;
        const char *symbol;
        std::optional<SidebarItem> page; // none: restart the runner
    };
    static const Action actions[] = {
        { QT_TRANSLATE_NOOP("Overview", "Run a workflow"), "flowchart", SidebarItem::Workflows },
        { QT_TRANSLATE_NOOP("Overview", "Run an app test"), "checklist", SidebarItem::AppTesting },
        { QT_TRANSLATE_NOOP("Overview", "Start a beta test"), "ladybug", SidebarItem::BetaTesting },
        { QT_TRANSLATE_NOOP("Overview", "View analytics"), "chart.bar.xaxis", SidebarItem::Analytics },
        { QT_TRANSLATE_NOOP("Overview", "Restart runner"), "arrow.triangle.2.circlepath", std::nullopt },
    };
    into->setSpacing(8);
    for (const Action &action : actions) {
        QPushButton *button = linkButton(QString::fromUtf8(action.label), QString::fromLatin1(action.symbol));
        // Copied out so the handler holds the value itself. An empty page is what tells the
        // restart entry from those that open a page.
        const std::optional<SidebarItem> page = action.page;
        QObject::connect(button, &QPushButton::clicked, button, [&model, page] {
            if (page)
                model.select(*page);
            else
                model.restartRunner();
        });
        into->addWidget(button, 0, Qt::AlignLeft);
    }
}

void fillLiveFeed(QVBoxLayout *into, OverviewModel &model)
{
    const QList<RunnerEvent> &recent = model.app().events().recent();
    if (recent.isEmpty()) {
        QLabel *hint = secondaryLabel(
            ShownText::ours(QObject::tr("Events from running tests and workflows stream in here.")));
        hint->setWordWrap(true);
        into->addWidget(hint);
        return;
    }
    // The long format can hold the time zone, written with the letter t, which says nothing useful
    // for a time already turned into local time. "HH:mm:ss t" becomes "HH:mm:ss". The second
    // remove() catches any t left over, and trimmed() below drops a space left at either end.
    QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1String(" t")).remove(u't');
    for (const RunnerEvent &event : recent.mid(0, feedRows)) {
        auto *row = cardsRow(6);
        QLabel *type = cardsElided(OverviewText::eventLabel(event));
        type->setFont(cardsScaled(monospaced(1.0), 0.85));
        row->addWidget(type, 1);
        // Not every event has a status; without one the badge is left out and the label takes its
        // room.
        if (const std::optional<Outside> status = event.status())
            row->addWidget(makeStatusBadge(*status));
        QLabel *when = cardsMonoDigits(ShownText::ours(QLocale().toString(
                                           event.receivedAt().toLocalTime().time(), timeFormat.trimmed())),
            0.78);
        when->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(when);
        into->addWidget(cardsWrap(row));
    }
}

} // namespace Pelorin::OverviewCards
