/*
 * Compares and searches user text through ICU, converting each QString on the way. Ordering uses a
 * collator cached per thread and falls back to plain QString comparison if ICU fails or finds a
 * tie; searching needs no collator, only case folding.
 */
#include "shell/LocalizedText.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <cstring>
#include <memory>
#include <string>

namespace LocalizedText {

namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// One collator per thread, made again only when the locale changes: making one costs far more than a comparison.
icu::Collator* collatorFor(const icu::Locale& locale)
{
    thread_local std::unique_ptr<icu::Collator> collator;
    thread_local std::string collatorLocale;
    // A failed creation leaves the cache empty, so the next call tries again.
    if (!collator || collatorLocale != locale.getName()) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !collator) {
            collator.reset();
            return nullptr;
        }
        // Secondary strength drops case but keeps accents: "resume" equals "Resume" and differs
        // from "résumé".
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        collatorLocale = locale.getName();
    }
    return collator.get();
}

bool hasTurkicCasing(const icu::Locale& locale)
{
    const char* language = locale.getLanguage();
    return std::strcmp(language, "tr") == 0 || std::strcmp(language, "az") == 0;
}

} // namespace

bool standardLess(const QString& a, const QString& b, const icu::Locale& locale)
{
    if (icu::Collator* collator = collatorFor(locale)) {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult order = collator->compare(toUnicode(a), toUnicode(b), status);
        if (U_SUCCESS(status) && order != UCOL_EQUAL)
            return order == UCOL_LESS;
    }
    // "Folder" and "folder" tie in the collator, and here "Folder" comes first because F is 0x46
    // and f is 0x66.
    return a < b;
}

bool caseInsensitiveContains(const QString& haystack, const QString& needle, const icu::Locale& locale)
{
    if (needle.isEmpty())
        return true;
    const uint32_t options = hasTurkicCasing(locale) ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    icu::UnicodeString foldedNeedle = toUnicode(needle).foldCase(options);
    return toUnicode(haystack).foldCase(options).indexOf(foldedNeedle) >= 0;
}

} // namespace LocalizedText
