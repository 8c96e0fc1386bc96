#pragma once

#include <QString>

#include <unicode/locid.h>

// Comparisons of user text the way people expect them in their language, through ICU.
namespace LocalizedText {

// The order file browsers use: case and width ignored, accents kept, runs of digits compared by their value
// ("Folder 2" < "folder 3" < "Folder 10"). Names it finds equal are ordered by their UTF-16 code units, so the
// order is total and never depends on the input's order.
bool standardLess(const QString& a, const QString& b, const icu::Locale& locale = icu::Locale::getDefault());

// Whether `haystack` contains `needle` with case ignored under `locale` (full case folding, Turkic dotted and
// dotless i where the language has them); accents count.
bool caseInsensitiveContains(
    const QString& haystack, const QString& needle, const icu::Locale& locale = icu::Locale::getDefault());

} // namespace LocalizedText
