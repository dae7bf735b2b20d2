// Finding a racer among the racer table by what the user types: a part of the name or the
// registration number. The racer browser filters its list by it and the prediction sheet's
// racer lists offer the racers it finds.
#pragma once

#include <string_view>

namespace kyotei {

// True when the query (CP932, as typed) finds the racer of a kdata.txt line:
// - a query of digits (ASCII or full-width, spaces left out) finds the racers whose
//   registration number (bytes 1-4) begins with them: "43" finds 4320;
// - any other query, with its spaces (ASCII and full-width) left out, finds the racers whose
//   name (bytes 5-20) holds it, the name's spaces left out too, compared character by
//   character (so a trail byte never starts a match): "峰竜" finds "峰　　竜太".
// A query of nothing but spaces finds every racer.
bool racerMatchesQuery(std::string_view racerLine, std::string_view cp932Query);

}  // namespace kyotei
