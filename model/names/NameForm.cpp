#include "names/NameForm.h"

#include "MediaInfoList.h"
#include "door/FileSystemKind.h"
#include "names/PathRules.h"

#include <unordered_map>

TNameForm TNameForm::Custom(std::string_view Text) {
    TNameForm Form;
    Form.FCustom = std::make_shared<const TCustomFormat>(TCustomFormat::Parse(Text));
    return Form;
}

std::string TNameForm::RefusalOver(const TMediaInfoList& List) const {
    if (!FCustom)
        return {};
    if (!FCustom->Usable())
        return FCustom->Error();
    if (!FCustom->RefusedOnFat())
        return {};
    // Asked once a disk: such a literal is refused only where a listed file
    // lies on a disk of the FAT family, which would change it.
    std::unordered_map<std::uint64_t, TNameRules> RulesByDevice;
    for (std::int32_t I = 0; I < List.Count(); ++I) {
        const TMediaInfo& Entry = *List.GetItem(I);
        if (!Entry.Identity().Known())
            continue;
        const std::uint64_t Device = Entry.Identity().Device;
        const auto [It, New] = RulesByDevice.try_emplace(Device, TNameRules::Posix);
        if (New)
            It->second = NameRulesOf(FolderPart(Entry.Path().FolderPrefix()), Device);
        if (It->second == TNameRules::CaseInsensitive)
            return "its text holds a character that the disk of \"" +
                   FolderPart(Entry.Path().FolderPrefix()) +
                   "\" does not take in a name (< > : \" | ? *)";
    }
    return {};
}
