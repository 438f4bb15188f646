#pragma once
// The content filters tab without widgets: the list as last read, the "Try it" sample, and add,
// edit, switch and delete through the runner, each followed by a reload.
//
// The runner addresses a filter by its position, so after the list changed elsewhere a change
// could hit another filter. Changes therefore run one at a time (changing() is true meanwhile, and
// a change asked for then is dropped), and a PUT or DELETE first reads the list again: when the
// element at that position is no longer the filter the user acted on (name, pattern, type,
// action), nothing is sent, the list reloads and the banner says why. Main thread.
#include "Panes/PaneState.h"
#include "Settings/AI/AIContentFilter.h"
#include "Settings/AI/AISheetModel.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <functional>

namespace Pelorin {

class AppModel;

class AIFiltersModel : public QObject
{
    Q_OBJECT
public:
    explicit AIFiltersModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QList<AIContentFilter> &filters() const { return m_filters; }
    const QString &sample() const { return m_sample; }
    void setSample(const QString &text);
    // A change is running (its request and the reload after it); controls that change wait.
    bool changing() const { return m_changing; }

    // "Delete filter “name”?".
    static ShownText deleteTitle(const AIContentFilter &filter);
    static const QString staleText;

    QCoro::Task<> load(CancellationToken cancel = {});
    // The reply's `filters`, or unreadable (nothing changes).
    PaneResult apply(const JSONValue &reply);
    // The editor's save of `edited`, opened on `shown` (its id the position): nothing on success
    // (after the reload), else the failure's text, which the pane's banner does not show.
    QCoro::Task<std::optional<ShownText>> save(AIContentFilter edited, AIContentFilter shown, bool isNew);
    void toggle(const AIContentFilter &filter, bool enabled);
    void remove(const AIContentFilter &filter);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    void show(QList<AIContentFilter> filters);
    // Sends `method` to the filter's position once the runner's list still holds it there.
    QCoro::Task<PaneResult> sendChecked(RunnerClient client, CancellationToken cancel, QByteArray method,
        AIContentFilter shown, std::optional<JSONValue> body);
    QCoro::Task<bool> change(QString id, std::optional<ShownText> notice, QByteArray method,
        AIContentFilter shown, std::optional<JSONValue> body);
    QCoro::Task<> changeTask(QString id, std::optional<ShownText> notice, QByteArray method,
        AIContentFilter shown, std::optional<JSONValue> body);
    void setChanging(bool changing);

    PaneState *m_state;
    QList<AIContentFilter> m_filters;
    QString m_sample;
    bool m_changing = false;
    bool m_stale = false;
    TaskRunner m_reload;
};

// The add and edit sheet's state: its own copy of the filter, the Add/Save rule, and the save,
// which belongs to the caller. Main thread.
class AIFilterEditorModel : public AISheetModel
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<ShownText>>(AIContentFilter)>;

    AIFilterEditorModel(AIContentFilter filter, bool isNew, Save save, QObject *parent = nullptr);

    // The preview's rule, shared with the tab's badges.
    static bool matches(const AIContentFilter &filter, const QString &sample)
    {
        return filter.matches(sample);
    }

    const AIContentFilter &filter() const { return m_filter; }
    void setFilter(const AIContentFilter &filter);
    bool isNew() const { return m_isNew; }
    // "Invalid regular expression." under the pattern, or nothing.
    std::optional<QString> patternError() const;
    bool canSave() const;
    void submit();

private:
    AIContentFilter m_filter;
    bool m_isNew;
    Save m_save;
};

} // namespace Pelorin
