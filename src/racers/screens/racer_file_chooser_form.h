// TForm5, the racer data file chooser: the ".txt" and ".lzh" files of the working folder, read
// when the screen is first shown; "決定" checks the chosen file as racer data and installs it as
// the new kdata.txt, keeping the previous one as kdata.txt.bak (installChosenRacerFile).
#pragma once

#include <string>

#include "ui/app_data.h"
#include "ui/screens.h"

class QLabel;

namespace kyotei::app {

class ListBox;

class TForm5 : public Screen {
    Q_OBJECT
  public:
    TForm5(QWidget* opener, AppData& data);
    ~TForm5() override;

    void FormCreate();
    void FileListBox1MouseDown();
    void FileListBox1MouseUp();
    void FileListBox1Click();  // the selection changed, by mouse or keyboard
    void Button1Click();       // 決定: installs the chosen file, Label5 says how many racers
    void Button2Click();       // 戻る

    // The name (CP932 bytes) of the file last picked; empty at first.
    const std::string& chosenFileName() const { return chosenFileName_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void takeChosenFile();

    AppData& data_;
    std::string chosenFileName_;
    bool listRead_ = false;
    ListBox* fileListBox1_;
    QLabel* label4_;
    QLabel* label5_;  // "選手データを更新しました（N 名）" after an installation
};

}  // namespace kyotei::app
