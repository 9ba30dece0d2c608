#pragma once
// A pick-only drop-down list: fixed items and the selected index (-1: none).

#include "components/component.h"

#include <vector>

class TComboBox : public TControl {
    Q_OBJECT
public:
    explicit TComboBox(std::vector<std::string> items = {}, QObject* parent = nullptr)
        : TControl(parent), items_(std::move(items)) {}

    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return index_; }
    void setItemIndex(int i) {
        if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
        if (i == index_) return;
        index_ = i;
        emit changed();
    }
    // The text of the selected item, empty when none is selected.
    std::string Text() const { return index_ < 0 ? std::string() : items_[index_]; }

private:
    std::vector<std::string> items_;
    int index_ = -1;
};
