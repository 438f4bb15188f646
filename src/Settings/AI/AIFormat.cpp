/*
 * Turns dollar amounts into text and typed text back into amounts, using ICU for currency and Qt
 * for the current locale. Both directions ask for the locale anew at each call, so what is printed
 * and what is parsed follow the same setting. Each function has a plainer second way for when ICU
 * reports a failure.
 */
#include "Settings/AI/AIFormat.h"

#include <QLocale>

#include <cmath>

#include <unicode/curramt.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/numfmt.h>

#include <memory>

namespace Pelorin::AIFormat {

namespace {

// Read at each call, so a locale change shows at once.
icu::Locale aiFormatLocale()
{
    const QLocale locale;
    // Qt's C locale belongs to no region, so it is mapped to US English, as is a tag that ICU
    // rejects.
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? result : icu::Locale("en_US");
}

} // namespace

QString usd(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("\u2014");
    // The choice is made before rounding: 0.5 gets four decimals and 1 gets two, while 0.99996 is
    // still below one and is rounded to 1.0000.
    const int digits = *value < 1 ? 4 : 2; // NaN compares false: two
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing once the status holds a failure, so a single check after the chain
    // covers all its steps.
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(aiFormatLocale())
                                        .unit(icu::CurrencyUnit(u"USD", status))
                                        .precision(icu::number::Precision::fixedFraction(digits))
                                        .formatDouble(*value, status)
                                        .toString(status);
    if (U_FAILURE(status))
        return QStringLiteral("$") + QString::number(*value, 'f', digits);
    // Both libraries store UTF-16, so the units are copied as they are. The length is passed
    // because the ICU buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString usdAmount(double value)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(aiFormatLocale())
                                        .unit(icu::CurrencyUnit(u"USD", status))
                                        .formatDouble(value, status)
                                        .toString(status);
    if (U_FAILURE(status))
        return QString::number(value, 'f', 2);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

std::optional<double> parseUsd(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createCurrencyInstance(aiFormatLocale(), status));
    if (U_SUCCESS(status)) {
        const icu::UnicodeString input(
            reinterpret_cast<const char16_t *>(trimmed.utf16()), int32_t(trimmed.size()));
        icu::ParsePosition position(0);
        std::unique_ptr<icu::CurrencyAmount> amount(format->parseCurrency(input, position));
        // The parse must use up the whole input. For "$5 a month" it stops after the amount, so
        // the text is not accepted here, and the plain number parse below refuses it too.
        if (amount && position.getIndex() == input.length()) {
            UErrorCode got = U_ZERO_ERROR;
            const double value = amount->getNumber().getDouble(got);
            if (U_SUCCESS(got))
                return value;
        }
    }
    bool ok = false;
    const double value = QLocale().toDouble(trimmed, &ok);
    // QLocale can read words such as "inf" and "nan" as numbers; they must not become an amount.
    if (ok && std::isfinite(value))
        return value;
    return std::nullopt;
}

} // namespace Pelorin::AIFormat
