// Stadium tendency file bytes: both loads, and a save of what loaded reads back the same.
#include "common/error.h"
#include "stadiums/stadium_stats.h"
#include "targets.h"

namespace kyotei::fuzz {

int stadiumFileTarget(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    StadiumStats counts;
    try {
        loadTrifectaCountsFromBytes(counts, bytes);
    } catch (const Error&) {
    }
    StadiumStats stats;
    try {
        loadAllFromBytes(stats, bytes);
    } catch (const Error&) {
        return 0;
    }
    StadiumStats again;
    loadAllFromBytes(again, statsFileBytes(stats));
    if (!(again == stats)) {
        propertyFailed("a saved stadium file does not load back the same");
    }
    return 0;
}

}  // namespace kyotei::fuzz
