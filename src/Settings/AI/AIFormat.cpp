#include "Settings/AI/AIFormat.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace Pelorin::AIFormat {

namespace {

// Read at each call, so a locale change shows at once.
icu::Locale aiFormatLocale()
{
    const QLocale locale;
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
    const int digits = *value < 1 ? 4 : 2; // NaN compares false: two
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(aiFormatLocale())
                                        .unit(icu::CurrencyUnit(u"USD", status))
                                        .precision(icu::number::Precision::fixedFraction(digits))
                                        .formatDouble(*value, status)
                                        .toString(status);
    if (U_FAILURE(status))
        return QStringLiteral("$") + QString::number(*value, 'f', digits);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace Pelorin::AIFormat
