// The screen "データ取得": fetches the official archives of a span of days into the folder
// downloads/ of the workspace and then imports them, as `kyotei-cli fetch --import` does.
//
// The fetch and the import run on a thread of their own, so the screen keeps answering; the
// thread reports to the screen only through queued calls, which Qt drops once the screen is
// gone. "中止" stops after the current file; what is complete stays, and nothing is imported.
#pragma once

#include <QPointer>
#include <atomic>
#include <string>
#include <thread>

#include "download/fetch.h"
#include "races/race_import.h"
#include "ui/app_data.h"
#include "ui/screens.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kyotei::app {

class TDownloadForm : public Screen {
    Q_OBJECT
  public:
    TDownloadForm(QWidget* opener, AppData& data);
    ~TDownloadForm() override;

    void FormCreate();    // the span set to today, both kinds chosen
    void Button1Click();  // 開始: fetch, then import
    void Button2Click();  // 中止: stop after the current file
    void Button3Click();  // メニューに戻る

    // True while a fetch or its import runs.
    bool running() const { return worker_.joinable(); }

  private:
    void work(download::FetchSpan span);  // on the worker thread
    void showProgress(int done, int total, const QString& text);
    void showFetched(const download::FetchSummary& summary);
    void showImported(const BatchSummary& summary);
    void finish(const std::string& errorMessage);
    void setRunning(bool running);

    AppData& data_;
    QDateEdit* from_;
    QDateEdit* to_;
    QCheckBox* results_;
    QCheckBox* cards_;
    QPushButton* start_;
    QPushButton* cancel_;
    QPushButton* leave_;
    QProgressBar* bar_;
    QLabel* progress_;
    QLabel* summary_;
    QLabel* imported_;
    QListWidget* failures_;
    std::atomic<bool> cancelRequested_{false};
    std::thread worker_;
};

}  // namespace kyotei::app
