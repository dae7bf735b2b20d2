// The demo workspace's report background "1_800.bmp": an 800 x 600, 24-bit BMP of the
// program's own (sky, stands, water and the six boat colours).
#pragma once

#include <string>

namespace kyotei::samples {

std::string reportPictureBmp();

}  // namespace kyotei::samples
