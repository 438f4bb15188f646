#pragma once
// The Optikon Vision pane's records: one model the runner lists (`AIOptikonModel`, cleaned of the
// box-drawn table lines the tool may print into its names) and one download the pane follows
// (`AIOptikonPull`). Model names are ASCII: a letter or digit, then up to 99 letters, digits, ".",
// "_" or "-", so a name always fits in one path segment as it is.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin {

struct AIOptikonModel
{
    Outside name;
    Outside task;
    Outside description;
    qint64 sizeMb = 0; // units of 1,048,576 bytes; 0 when not given
    bool downloaded = false;

    // One element of the runner's "models" array as it came: "name" required, a member of the
    // wrong type fails it (and so the list).
    struct Listed
    {
        Outside name;
        std::optional<Outside> task;
        std::optional<Outside> description;
        std::optional<qint64> sizeMb;
        std::optional<bool> downloaded;

        static Listed decode(JSONDecoder &decoder);
    };
    // The listed elements as models: names cut at table characters and checked, the tool's
    // header row and repeated names dropped (the first one wins).
    static QList<AIOptikonModel> clean(const QList<Listed> &elements);
    static bool isModelName(const QString &text);
    // The table characters: box-drawing lines, "|", space separators and the tab.
    static bool isTableCharacter(QChar c);
    // The size as decimal file-size text ("1.05 MB"); nothing below 1.
    std::optional<QString> sizeText() const;

    friend bool operator==(const AIOptikonModel &, const AIOptikonModel &) = default;
};

struct AIOptikonPull
{
    Outside status; // "downloading", "complete", "error", or the runner's own word
    QDateTime startedAt; // when the pane began to follow it; replies leave it
    std::optional<Outside> error;

    friend bool operator==(const AIOptikonPull &, const AIOptikonPull &) = default;
};

} // namespace Pelorin
