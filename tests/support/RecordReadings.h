#pragma once
// How the runner's records are to be read, member by member, written down apart from the program's
// decoders: which members a record must hold, which it may leave out (and what a missing or null one
// reads as), and the forms a scalar may come in besides its own (a number as text, a boolean as a word
// or a number, a number id as its decimal text, a date as epoch seconds or milliseconds). The fakes
// fill rows from it and the tests hold the decoders to it, so a decoder that defaults a member that
// must be there, or refuses a form that is allowed, fails a test instead of teaching one.
//
// Where the reading of a member is not stated, the entry says so (Reading::Unsaid) and nothing of it
// is tested. Where the program reads a member otherwise than stated because the stated reading would
// be a fault, the entry keeps the stated reading and names why (keptOtherwise): only that the member
// is read at all is tested of it.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin::Test::RecordReadings {

enum class Reading {
    Required, // a record without it is no record: the decode fails
    Optional, // missing or null, the record reads (as `missingAs` when that is set)
    Unsaid, // how it is read is not stated: nothing of it is tested
};

// What a member is read as, which gives the forms it may come in.
enum class Form {
    Text, // a text, or a number or boolean in its text form
    Id, // an identity: a text, or a number as its decimal text
    Integer, // a number truncated, numeric text, or a boolean as 1 or 0
    Real, // a number, numeric text, or a boolean as 1 or 0
    Flag, // a boolean, a number (not zero) or a word ("true", "1", "yes", any case)
    Date, // ISO 8601 text, or seconds since 1970 (milliseconds past 10^10), as a number or text
    TextList, // an array whose texts, numbers and booleans read as texts
    TextMap, // an object whose members with a text form read as texts
    Shaped, // a list or an object of its own reading: only its presence is tested
};

struct Member
{
    QString key;
    Reading reading = Reading::Unsaid;
    Form form = Form::Text;
    QJsonValue value; // what a full row holds
    // What the record reads as when the member is missing or null, written as a value that reads the
    // same; none when the stated default is no value a row could hold (a newly made id).
    std::optional<QJsonValue> missingAs = std::nullopt;
    // Why the program reads the member otherwise than stated; empty when it doesn't.
    QString keptOtherwise = {};
};

struct Record
{
    QString type; // the program's record type, as a walk names what a reply decodes as
    QStringList lists; // reply members that hold a list of these records
    QStringList records; // reply members that hold one of them
    QList<Member> members;
};

const QList<Record> &records();
const Record *record(const QString &type);

// A row with every member the table knows, optional ones filled.
QJsonObject fullRow(const Record &record);

// The forms a member of `form` may come in: each `lenient` value must read as `plain` does.
struct LenientForm
{
    QString name;
    QJsonValue plain;
    QJsonValue lenient;
};
QList<LenientForm> lenientForms(Form form);

} // namespace Pelorin::Test::RecordReadings
