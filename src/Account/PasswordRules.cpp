/*
 * Judges a new password and its confirmation, giving the first problem as a message or nothing
 * when both pass. The text is split into graphemes, so length and character classes are measured
 * on what a reader sees as one character, not on UTF-16 units. The class helpers combine ICU
 * properties with Qt's case mappings.
 */
#include "Account/PasswordRules.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <unicode/uchar.h>

namespace Pelorin::PasswordRules {

namespace {

// An "e" followed by a combining acute accent comes out as one entry, not two.
QStringList passwordGraphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

char32_t passwordFirstCodePoint(const QString &character)
{
    return character.isEmpty() ? 0 : character.toUcs4().value(0);
}

bool passwordSingle(const QString &character)
{
    return character.toUcs4().size() == 1;
}

bool passwordHas(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(UChar32(c), property);
}

bool passwordCased(const QString &character)
{
    if (passwordSingle(character))
        return passwordHas(passwordFirstCodePoint(character), UCHAR_CASED);
    return false;
}

// A cluster of several code points has no single property to ask for, so its case mappings decide:
// "E" with a combining accent is unchanged by toUpper() but changed by toLower(), hence upper. A
// "5" changes under neither and is not cased, hence not upper.
bool passwordUpper(const QString &character)
{
    if (passwordSingle(character) && passwordHas(passwordFirstCodePoint(character), UCHAR_UPPERCASE))
        return true;
    return character.toUpper() == character && (passwordCased(character) || character.toLower() != character);
}

bool passwordLower(const QString &character)
{
    if (passwordSingle(character) && passwordHas(passwordFirstCodePoint(character), UCHAR_LOWERCASE))
        return true;
    return character.toLower() == character && (passwordCased(character) || character.toUpper() != character);
}

// Takes in more than decimal digits: "½" has a numeric type too.
bool passwordNumber(const QString &character)
{
    return u_getIntPropertyValue(UChar32(passwordFirstCodePoint(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool passwordLetter(const QString &character)
{
    return passwordHas(passwordFirstCodePoint(character), UCHAR_ALPHABETIC);
}

} // namespace

std::optional<QString> issue(const QString &password, const QString &confirm)
{
    if (password.isEmpty())
        return QStringLiteral("At least 8 characters, with 3 of: uppercase, lowercase, number, symbol.");
    const QStringList characters = passwordGraphemes(password);
    if (characters.size() < minimumLength)
        return QStringLiteral("Use at least 8 characters.");
    if (characters.size() > maximumLength)
        return QStringLiteral("Use 1024 characters or fewer.");
    bool upper = false, lower = false, number = false, symbol = false;
    for (const QString &character : characters) {
        upper = upper || passwordUpper(character);
        lower = lower || passwordLower(character);
        const bool isNumber = passwordNumber(character);
        number = number || isNumber;
        // Whatever is neither number nor letter counts, a space included.
        symbol = symbol || (!isNumber && !passwordLetter(character));
    }
    // "password1" has lower and number, 2 classes, and is refused; "Password1" has 3 and passes.
    if (int(upper) + int(lower) + int(number) + int(symbol) < 3)
        return QStringLiteral("Mix at least 3 of: uppercase, lowercase, number, symbol.");
    // Compared in composed form, so an accented letter matches whether it was entered as one code
    // point or two.
    if (password.normalized(QString::NormalizationForm_C) == confirm.normalized(QString::NormalizationForm_C))
        return std::nullopt;
    if (!confirm.isEmpty())
        return QStringLiteral("The passwords don't match.");
    return QStringLiteral("Confirm the new password.");
}

} // namespace Pelorin::PasswordRules
