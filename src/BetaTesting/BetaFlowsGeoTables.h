#pragma once
// The tables of the flows and geo regions tabs: the rows their tab models hold, in reply order,
// unsorted. Rows that keep their ids change in place, so a reload keeps the selection.
// Main thread.
#include "BetaTesting/BetaFlow.h"
#include "BetaTesting/BetaGeoRegion.h"
#include "TestingKit/TestingRowsTable.h"

namespace Pelorin {

class BetaFlowsModel;
class BetaGeoRegionsModel;

class BetaFlowsTable : public TestingRowsTable<BetaFlow>
{
    Q_OBJECT
public:
    enum Column { Flow, Users, Actions };

    explicit BetaFlowsTable(BetaFlowsModel &tab, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
};

class BetaGeoRegionsTable : public TestingRowsTable<BetaGeoRegion>
{
    Q_OBJECT
public:
    enum Column { Region, Country, LocaleTimeZone, Proxy };

    explicit BetaGeoRegionsTable(BetaGeoRegionsModel &tab, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace Pelorin
