/*
 * Looks a text up in a small fixed table, where both the context and the source text must match
 * exactly.
 */
#include "app/missing_french_translations.h"

#include <cstring>

namespace {

struct Translation {
    const char* context;
    const char* source;
    const char* french;
};

constexpr Translation kTranslations[] = {
    {"QAbstractFileIconProvider", "Folder", "Dossier"},
    {"QAbstractFileIconProvider", "Drive", "Lecteur"},
};

} // namespace

QString MissingFrenchTranslations::translate(const char* context, const char* sourceText, const char*,
                                             int) const {
    for (const Translation& translation : kTranslations) {
        if (std::strcmp(context, translation.context) == 0 &&
            std::strcmp(sourceText, translation.source) == 0) {
            return QString::fromUtf8(translation.french);
        }
    }
    // A null string, not merely an empty one, makes Qt go on to the translators installed earlier,
    // and at last to the source text.
    return {};
}
