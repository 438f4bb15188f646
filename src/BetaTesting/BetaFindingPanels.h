#pragma once
// The inspector's three tabs: the finding's evidence, its comment thread and the AI's help.
#include "BetaTesting/BetaTestingRecords.h"

#include <QScrollArea>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Pelorin {

class AppModel;

// The centred symbol, title and description of a view with nothing to show yet.
QWidget *betaEmptyState(const QString &symbol, const QString &title, const QString &description);

// The evidence the runner recorded for a finding, read only; made again from each new value.
class BetaFindingDetails : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr qsizetype evidenceLimit = 30; // network and console rows each
    BetaFindingDetails(AppModel &app, const BetaFinding *finding, QWidget *parent = nullptr);
    void setFinding(const BetaFinding *finding);
    // The badge word of an accessibility impact: exact lower-case words only.
    static QString impactSeverity(const QString &impact);

private:
    void rebuild();

    AppModel &m_app;
    std::optional<BetaFinding> m_finding;
};

class BetaFindingComments : public QWidget
{
    Q_OBJECT
public:
    BetaFindingComments(AppModel &app, QString findingId, QWidget *parent = nullptr);

private:
    AppModel &m_app;
    QString m_findingId;
};

class BetaFindingAI : public QWidget
{
    Q_OBJECT
public:
    BetaFindingAI(AppModel &app, const BetaFinding *finding, QWidget *parent = nullptr);

private:
    AppModel &m_app;
    std::optional<BetaFinding> m_finding;
};

} // namespace Pelorin
