#pragma once
// The region editor's state: its own copy of the region, a newly typed proxy password, the rules
// that let it be saved, the request body and the save. The regions tab owns it, so a save that ends
// after its sheet closed lands here, never in a widget.
//
// Rules:
// - The stored proxy password never reaches the client; one is sent only when typed, and only a
//   typed one replaces it.
// - Coordinates are sent only as whole finite numbers: an empty one is left out, and any other
//   text that does not read as one keeps Save disabled.
// - A failed save keeps every field, the password too; its message stays until clearError().
// - POST to the webapp's regions for a new region, PUT to the region's id otherwise; ids go into
//   paths as one segment.
//
// Main thread only.
#include "BetaTesting/BetaGeoRegion.h"
#include "BetaTesting/BetaSheetModel.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;

class BetaGeoRegionEditorModel : public BetaSheetModel
{
    Q_OBJECT
public:
    BetaGeoRegionEditorModel(AppModel &app, BetaProject project, BetaGeoRegion region,
        std::function<void()> onSaved, QObject *parent = nullptr);

    const BetaGeoRegion &region() const { return m_region; }
    const QString &password() const { return m_password; }
    bool isNew() const { return m_region.id.isEmpty(); }
    QString title() const; // "Add Geo Region", or "Edit " and the name as typed
    QString passwordPlaceholder() const;

    void edit(const std::function<void(BetaGeoRegion &)> &change);
    void setPassword(const QString &password);

    // The first rule the form breaks: "Name is required", "Latitude must be a number",
    // "Longitude must be a number", "Invalid proxy URL".
    std::optional<QString> issue() const;
    bool canSave() const override { return !isSaving() && !issue(); }
    JSONValue body() const;
    QCoro::Task<> save() override;

private:
    BetaProject m_project;
    BetaGeoRegion m_region;
    QString m_password;
};

} // namespace Pelorin
