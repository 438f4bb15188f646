#pragma once
// The confirmation text a testing page shows for 2.5 seconds ("Project saved"). Setting the text
// shown again does not restart its wait; another text replaces it at once and gets its own full
// 2.5 s. A wait clears only the text it waited for. Main thread; waits on the injected clock.
#include "Shared/Clock.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

namespace Pelorin {

class TestingToastText : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds shownFor { 2500 };

    explicit TestingToastText(Clock &clock, QObject *parent = nullptr);

    const std::optional<ShownText> &text() const { return m_text; }
    void show(const ShownText &text);
    void clear();

Q_SIGNALS:
    void textChanged();

private:
    QCoro::Task<> wait(ShownText text, CancellationToken cancel);

    Clock &m_clock;
    std::optional<ShownText> m_text;
    TaskRunner m_wait;
};

} // namespace Pelorin
