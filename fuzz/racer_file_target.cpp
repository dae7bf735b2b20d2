// kdata.txt bytes: the table, every lookup, the decoded fields and the profile texts.
#include "racers/racer_profile.h"
#include "racers/racer_table.h"
#include "targets.h"

namespace kyotei::fuzz {

int racerFileTarget(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const RacerTable table = parseRacerTable(bytes);
    // Any input, empty included, must load at least one entry, with names and lines kept parallel.
    if (table.count() == 0 || table.names.size() != table.lines.size()) {
        propertyFailed("a load gives at least one entry, one name per line");
    }
    // At most the first 64 entries are checked, which bounds the work per input.
    for (std::size_t k = 0; k < table.count() && k < 64; ++k) {
        const auto found = findRacerIndex(table, table.names[k]);
        // The lookup may stop at an earlier entry with the same name, so any index up to k passes.
        if (!found || *found > k) {
            propertyFailed("a name is found at or before its own entry");
        }
        const RacerRecord r = decodeRacerRecord(table.lines[k]);
        if (r.name != table.names[k]) {
            propertyFailed("decoded name differs from the table's name");
        }
        (void)racerNameWithoutPadding(r.name);
        const ProfileTexts texts = profileTexts(r);
        // The profile's Name row must show the decoded name exactly as decoded.
        if (texts[static_cast<std::size_t>(ProfileRow::Name)] != r.name) {
            propertyFailed("the profile shows the name unchanged");
        }
    }
    return 0;
}

}  // namespace kyotei::fuzz
