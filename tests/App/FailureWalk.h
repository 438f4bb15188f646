#pragma once
// The failure walk: every place the program has (WalkPlaces.h) over the fake runner and the fake
// cloud, each route it asked for failing alone through every fault as it opens (the first as the
// place opens, each next through the Retry it shows) and again on a refresh: a 500, a body that
// isn't JSON, a dropped connection, a bare string, {}, and, built from the shapes the program reads
// the route as (ReplyShapes.h), its lists as objects, its lists of the wrong items ([1,"two",null]),
// its ids as true and, where the route names an id (a path segment that is an id the program
// decoded), the record of another of the same form; then every route at once as a 500 and a 401.
// Each shape the program reads has each of its required members left out in turn, once, on the
// first route read as it, and then every member it may leave out (the route's own reply: its parts
// and nothing of the shared reply). A pane's routes also answer with only one of the members their
// shapes may leave out; where a read failed or answered so and an edit turns the pane's Save on, the
// Save must send only what the route it writes answered and the edit. An answer a route already
// gave at a place is not planted again. A route met again at a later place, read there by another
// reader, meets a 500 and a list of the wrong items. A place fails the walk where a failure shows as
// "nothing here" (an EmptyState or EmptyLine), a zero tile or a pending run, where it shows nothing
// of the failure or drops what its other requests read, where its Retry sends nothing, where a pane
// that couldn't read a reply leaves its Save on, where a Save writes what the runner didn't send, or
// where its banner outlives a later good load (Refresh, Ctrl+R, Retry), or where it sends nothing of a
// route it was found asking, or of the one it is opened again to meet a fault on (a fault planted
// there would pass unmet).
// What a place must keep is what the requests it sent again read, not what the page beneath read,
// nor, as it opens, one side of a comparison (one kind read for two ids) when the other failed;
// a sheet that comes up only once what it asks is in says a failure on the page that opens it; a
// body of plain text (a script) has no shape to get wrong.
#include <QString>
#include <functional>

namespace Pelorin::Test {

// Walks the places under the roots `roots` accepts (a page's raw value, "settings:<pane>", a pinned
// detail's path); fails the running test with every fault found, naming place, route and fault.
// Prints how many places and routes it walked; PELORIN_WALK_VERBOSE=1 prints each place's time and
// faults, PELORIN_WALK_ROOTS=runs,settings:secrets walks only those roots.
void walkFailures(const std::function<bool(const QString &root)> &roots);

// The walk in parts CTest runs side by side, each the places under some roots: the runner's pages,
// the testing families, the cloud's pages and pinned details, the settings panes, each but the cloud
// in two. Every root is in exactly one part, so a page added later is walked in one of them.
enum class FailureWalkPart { Pages, PagesMore, Testing, TestingMore, Cloud, Settings, SettingsMore };
FailureWalkPart failureWalkPart(const QString &root);

} // namespace Pelorin::Test
