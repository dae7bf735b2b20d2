// 競艇関連プログラム: the desktop program. It works on the files of its working directory.
#include <QApplication>
#include <filesystem>

#include "app/main_menu_form.h"
#include "ui/app_data.h"
#include "ui/error_report.h"
#include "ui/fonts.h"
#include "ui/screens.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf16(kyotei::app::kApplicationTitle));
    kyotei::app::installFontSubstitutions();
    kyotei::app::installToolkitTranslations();

    kyotei::app::AppData data;
    data.workspace = std::filesystem::current_path();
    std::unique_ptr<kyotei::app::TForm1> form1 = kyotei::app::startUp(data);
    kyotei::app::placeOnScreen(form1.get());
    form1->show();
    const int status = QApplication::exec();
    form1.reset();  // destroys every screen it owns
    return status;
}
