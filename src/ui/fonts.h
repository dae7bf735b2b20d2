// The screens' Japanese text as the toolkit draws it: font families and the toolkit's own
// translations.
#pragma once

namespace kyotei::app {

// Maps the screens' font families "ＭＳ Ｐゴシック" and "ＭＳ Ｐ明朝" to the installed Japanese
// fonts (IPA P Gothic, IPA P Mincho). Call once after creating the application.
void installFontSubstitutions();

// Loads the toolkit's own Japanese translations (qtbase_ja.qm from its translations folder;
// Debian's qt6-translations-l10n), so that the dialogs and standard buttons it draws read
// Japanese ("キャンセル", "開く", "ファイル名:") whatever the system's language, and makes
// Japanese the default locale (the sizes and dates those dialogs show). Returns false, leaving
// the texts untranslated, when the file is missing. Call once after creating the application.
bool installToolkitTranslations();

}  // namespace kyotei::app
