// The screen "予想の検証": the backtest of the race database over a span, at one stadium or all,
// with the course taken from the entry or the boat number, as `kyotei-cli backtest` runs it.
// It shows the command line's table, its warnings, the cumulative balance of each method day by
// day (one ticket kind at a time) and the win hit rate of the prediction against 1号艇から
// stadium by stadium.
//
// The backtest runs on a thread of its own, so the screen keeps answering; the thread reports
// to the screen only through queued calls, which Qt drops once the screen is gone. While it
// runs, no second run can start and the screen cannot be left; destroying the screen stops it.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "races/backtest.h"
#include "ui/app_data.h"
#include "ui/screens.h"

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace kyotei::app {

class TBacktestForm : public Screen {
    Q_OBJECT
  public:
    TBacktestForm(QWidget* opener, AppData& data);
    ~TBacktestForm() override;

    void FormCreate();       // the default span of the held days, 全場, 進入コース
    void Button1Click();     // 検証開始
    void Button2Click();     // メニューに戻る
    void ComboBox3Change();  // the ticket kind of the cumulative balance chart

    // True while a backtest runs.
    bool running() const { return worker_.joinable(); }
    // The result shown, or nullptr before a run has ended well.
    const BacktestResult* result() const { return result_.get(); }

  private:
    void work(std::filesystem::path workspace, BacktestOptions options);  // on the worker thread
    void showProgress(std::size_t done, std::size_t total);
    void finish(std::shared_ptr<const BacktestResult> result, const std::string& errorMessage);
    void showResult();
    void showBalanceChart();
    void showStadiumChart();
    void setRunning(bool running);

    AppData& data_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* stadium_;
    QComboBox* course_;
    QComboBox* ticket_;
    QPushButton* start_;
    QPushButton* leave_;
    QProgressBar* bar_;
    QLabel* status_;
    QLabel* span_;
    QLabel* warnings_;
    QTableWidget* table_;
    QChartView* balanceView_;
    QChartView* stadiumView_;
    std::shared_ptr<const BacktestResult> result_;
    std::atomic<bool> stopRequested_{false};
    std::thread worker_;
};

}  // namespace kyotei::app
