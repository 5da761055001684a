#pragma once

// How a batch puts names and tags together: by one of the five fixed
// patterns, or by the user's own format, parsed once for the batch.

#include "names/CustomFormat.h"

#include <memory>
#include <string>

class TMediaInfoList;

class TNameForm {
public:
    // A fixed pattern, 0 to 4, in the order of the window's options.
    TNameForm(int Pattern = 0) : FPattern(Pattern) {}
    // The user's own format, from its text.
    static TNameForm Custom(std::string_view Text);

    bool IsCustom() const { return FCustom != nullptr; }
    int Pattern() const { return FPattern; }
    // Only while IsCustom().
    const TCustomFormat& Format() const { return *FCustom; }

    // Why no file of List may be changed by this form, for the log's line
    // "Custom format cannot be used: ..."; empty when it may. A fixed
    // pattern is always usable; a format is not when it cannot be read
    // back, or when its text holds a character that the disk of a listed
    // file's folder would change in a name.
    std::string RefusalOver(const TMediaInfoList& List) const;

private:
    int FPattern = 0;
    std::shared_ptr<const TCustomFormat> FCustom;
};
