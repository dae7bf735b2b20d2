// A list box whose screen hears about mouse presses and releases after the list has handled
// them (so a press has already selected the entry under the pointer). A press on the empty
// area below the entries leaves the selection as it was.
#pragma once

#include <QListWidget>
#include <functional>
#include <string>
#include <string_view>

namespace kyotei::app {

class ListBox : public QListWidget {
  public:
    explicit ListBox(QWidget* parent = nullptr);

    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;

    // The row of the selected entry, or -1 when no entry is selected.
    int selectedIndex() const;
    // Adds an entry showing the CP932 bytes, which it keeps as its data (kBytesRole).
    void addBytesItem(std::string_view cp932);
    // The CP932 bytes of entry `row`.
    std::string itemBytes(int row) const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kyotei::app
