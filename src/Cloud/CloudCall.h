#pragma once
// What every cloud page hands its store for an operation: a fresh client of the application's cloud
// session and the application's error handler (a 401 signs out; the text is the user message).
#include "AppModel/AppModel.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/LoadableStore.h"

namespace Pelorin {

inline LoadableStore::Handler cloudHandler(AppModel &app)
{
    return [app = &app](const CloudError &error) { return app->cloudErrorHandler(error); };
}

// Awaits `store->load` with a client that lives as long as the load. The store may go meanwhile:
// its operations end then and touch nothing.
template<class Store> QCoro::Task<> loadCloudStore(AppModel &app, Store *store, CancellationToken cancel)
{
    CloudClient client = app.cloud().client();
    const LoadableStore::Handler handle = cloudHandler(app);
    co_await store->load(client, handle, std::move(cancel));
}

} // namespace Pelorin
