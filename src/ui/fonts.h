#pragma once

namespace kyotei::app {

// Maps the screens' font families "ＭＳ Ｐゴシック" and "ＭＳ Ｐ明朝" to the installed Japanese
// fonts (IPA P Gothic, IPA P Mincho). Call once after creating the application.
void installFontSubstitutions();

}  // namespace kyotei::app
