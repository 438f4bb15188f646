/*
 * Counts the entries in a .env text, reads the runner's answer to an import and loads a file
 * within a size limit, keeping no state between calls.
 */
#include "Settings/Connect/ConnEnvImport.h"

#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"

#include "Shared/TextTrim.h"

#include <QFile>
#include <QStringDecoder>

namespace Pelorin::ConnEnvImport {

// For "A=1\r\n# B=2\n\nC" the result is 1: the comment, the empty line and the line without "=" do
// not count.
int keyCount(const QString &content)
{
    int count = 0;
    for (QStringView line : QStringView(content).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString piece = trimmedHorizontally(line);
        if (!piece.startsWith(u'#') && piece.contains(u'='))
            ++count;
    }
    return count;
}

QString entryCaption(int count)
{
    if (count <= 0)
        return {};
    return counted(count, u"entry", u"entries");
}

Outcome Outcome::of(const JSONValue &answer)
{
    // An answer that is no object says nothing.
    const ImportAnswer read = answer.isObject()
        ? JSONDecoder::decode<ImportAnswer>(answer, JSONDecoder::Mode::Runner).value_or(ImportAnswer())
        : ImportAnswer();
    Outcome outcome;
    if (read.error)
        outcome.error = read.error->string().transform([](QString text) { return Outside(std::move(text)); });
    outcome.imported = int(read.imported.size());
    outcome.skipped = read.skipped;
    outcome.errors = read.errors;
    return outcome;
}

bool clearsContent(const std::optional<JSONValue> &answer)
{
    // No answer at all counts as a failure too, so the typed text is kept.
    return answer && (*answer)["error"].isNull();
}

std::optional<QString> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return std::nullopt;
    // Asks for one byte more than allowed, so a file that grew after the size check, or reported
    // too small a size, shows itself by returning 1048577 bytes.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // call. The decoding happens on conversion to QString, so hasError() has to come after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace Pelorin::ConnEnvImport
